#include "Store/Services/ProjectCreationWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/PoolTask.h"

#include <memory>

namespace zavovoz {

ProjectCreationWriter::ProjectCreationWriter(QString storePath)
    : m_storePath(std::move(storePath))
{
    m_executor.setMaxThreadCount(1);
}

ProjectCreationWriter::~ProjectCreationWriter() { m_executor.waitForDone(); }

QFuture<QUuid> ProjectCreationWriter::createProject(
    const Workbook& workbook, QObject* context, std::function<void(qint64 written, qint64 total)> onProgress)
{
    BulkWriteProgress::Listener listener;
    if (context && onProgress) {
        listener = [context, onProgress](qint64 written, qint64 total) {
            QMetaObject::invokeMethod(
                context, [onProgress, written, total] { onProgress(written, total); }, Qt::QueuedConnection);
        };
    }
    return PoolTask::run(m_executor, [workbook, url = m_storePath, listener] {
        // A repository per call, released afterwards: creations are rare.
        ProjectRepository repository(ProjectRepository::Location::libraryFile, url);
        return repository.createProject(workbook, listener);
    });
}

QFuture<ImportedSpreadsheet> ProjectCreationWriter::importFile(const QUrl& url)
{
    return PoolTask::run(m_executor, [url] { return SpreadsheetFileImport::importSpreadsheetFile(url); });
}

} // namespace zavovoz
