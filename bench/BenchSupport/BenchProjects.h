#pragma once
// Stored projects of the generated table, one per record count, made on first use in a
// temporary repository that lives until the process ends: the rows written by the raw
// baseline (the quick road to a large file) and listed in the library. Main thread only.

#include "BenchSupport/RawProjectFile.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

struct StoredBenchProject {
    Workbook workbook; // as the CSV import built it, before it was stored
    QUuid projectID;
    QString path;
    QUuid tableID() const { return workbook.sheets().at(0).id(); }
};

class BenchProjects {
public:
    static ProjectRepository& repository();
    static const Workbook& workbook(qint64 records);
    static const RawProjectFile& rawFile(qint64 records);
    static const StoredBenchProject& stored(qint64 records);
    // The stored project as the repository loads it, kept for benchmarks that edit and save it.
    static Workbook& loaded(qint64 records);
    // A fresh path in the repository's projects folder, for a file a benchmark writes.
    static QString scratchPath(const QString& name);
};

} // namespace zavovoz
