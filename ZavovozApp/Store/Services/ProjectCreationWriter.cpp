#include "Store/Services/ProjectCreationWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Support/PoolTask.h"

namespace zavovoz {

namespace {

// The window's first look-up of a record by its id (the rows shown, the selection) would
// otherwise build the index of every record on the main thread.
void indexRecords(const Workbook& workbook)
{
    for (const SpreadsheetSheet& table : workbook.sheets())
        table.buildRecordIndex();
}

} // namespace

ProjectCreationWriter::ProjectCreationWriter(QString storePath)
    : m_storePath(std::move(storePath))
{
    m_executor.setMaxThreadCount(1);
}

ProjectCreationWriter::~ProjectCreationWriter() { m_executor.waitForDone(); }

QFuture<QUuid> ProjectCreationWriter::createProject(const Workbook& workbook, QObject* context,
    std::function<void(qint64 written, qint64 total)> onProgress, CancelFlag cancel)
{
    BulkWriteProgress::Listener listener;
    if (context && onProgress) {
        listener = [context, onProgress](qint64 written, qint64 total) {
            QMetaObject::invokeMethod(
                context, [onProgress, written, total] { onProgress(written, total); }, Qt::QueuedConnection);
        };
    }
    if (cancel) {
        // The write asks at each report of its rows and of the steps after them; a failure there
        // rolls the write back and removes the folder, so a cancel leaves nothing. The report of
        // the whole total comes once the library lists the project, which then stays.
        listener = [cancel, report = std::move(listener), whole = false](qint64 written, qint64 total) mutable {
            // Never after the whole total: a report past it may come once the library lists
            // the project.
            if (!whole && cancel->load(std::memory_order_relaxed))
                throw CancellationError();
            whole = whole || written >= total;
            if (report)
                report(written, total);
        };
    }
    return PoolTask::run(m_executor, [workbook, url = m_storePath, listener, cancel] {
        // Cancelled while it waited for the writer: nothing was begun.
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw CancellationError();
        // A repository per call, released afterwards: creations are rare.
        ProjectRepository repository(ProjectRepository::Location::libraryFile, url);
        const QUuid id = repository.createProject(workbook, listener);
        // The window opens the project from this same workbook.
        indexRecords(workbook);
        return id;
    });
}

QFuture<ImportedSpreadsheet> ProjectCreationWriter::importFile(const QUrl& url, RecordIndexes indexes, QObject* context,
    std::function<void(qint64 records, double share)> onRead, CancelFlag cancel)
{
    std::function<void(qint64, double)> report;
    if (context && onRead) {
        report = [context, onRead](qint64 records, double share) {
            QMetaObject::invokeMethod(
                context, [onRead, records, share] { onRead(records, share); }, Qt::QueuedConnection);
        };
    }
    return PoolTask::run(m_executor, [url, indexes, report, cancel] {
        // The read asks at every report whether to go on; a cancel ends it with CancellationError.
        ImportedSpreadsheet imported
            = SpreadsheetFileImport::importSpreadsheetFile(url, [&](qint64 records, double share) {
                  if (cancel && cancel->load(std::memory_order_relaxed))
                      throw CancellationError();
                  if (report)
                      report(records, share);
              });
        if (indexes == RecordIndexes::withRead)
            indexRecords(imported.workbook);
        return imported;
    });
}

} // namespace zavovoz
