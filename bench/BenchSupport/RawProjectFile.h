#pragma once
// The baselines of the project benchmarks, straight on the SQLite C API: writing the rows
// the repository stores for a one-table workbook in the same schema (prepared statements, a
// 1 GB page cache, one transaction through a rollback journal without waits on the disk, the
// indexes created after the rows, then the switch to the write-ahead log), reading them back
// with plain SELECTs, and updating cells by record and field. Owns its prepared rows; one
// thread at a time.

#include "Model/Workbook.h"
#include "Persistence/Repository/TableCellValueWrite.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>

namespace zavovoz {

class ProjectRepository;

class RawProjectFile {
public:
    // Prepares the rows of the workbook's first table; not timed by the write.
    explicit RawProjectFile(const Workbook& workbook);
    ~RawProjectFile();
    RawProjectFile(const RawProjectFile&) = delete;
    RawProjectFile& operator=(const RawProjectFile&) = delete;

    qint64 cellRowCount() const;
    // A complete project file at `path`, replacing any file there. Throws std::runtime_error.
    void write(const QString& path, const QUuid& projectID) const;

    // Lists the file in the repository's library, so that the repository can open it.
    static void registerProject(const ProjectRepository& repository, const QUuid& projectID, const QString& path);
    // Every live record and cell row of the table, read column by column; the rows read.
    static qint64 selectAll(const QString& path, const QUuid& tableID);
    // The loader's own statements of the table's record and cell rows, stepped the same way:
    // the columns it reads of them, no more.
    static qint64 selectAsLoader(const QString& path, const QUuid& tableID);
    // The raw and typed text of each cell, one prepared UPDATE in one transaction.
    static void updateCells(const QString& path, const QList<TableCellValueWrite>& updates);

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

} // namespace zavovoz
