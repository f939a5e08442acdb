#pragma once
// Stored projects of the generated table, one per record count, made on first use in a
// temporary repository that lives until the process ends: the rows written by the raw
// baseline (the quick road to a large file) and listed in the library, or copied from the
// folder ZAVOVOZ_BENCH_PROJECT_CACHE names, where they are kept between runs. Main thread only.

#include "BenchSupport/RawProjectFile.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredBenchProject {
    qint64 records = 0;
    QUuid projectID;
    QString path;
    QUuid table;
    // As the CSV import built it, before it was stored; none for a file taken from the cache.
    std::optional<Workbook> built;
    QUuid tableID() const { return table; }
    // The built workbook, else the file's as the repository loads it (read on first use).
    const Workbook& workbook() const;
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
