#include "Store/Services/ProjectCreationWriter.h"

#include "Persistence/ProjectRepository.h"

#include <QPromise>
#include <memory>

namespace zavovoz {

ProjectCreationWriter::ProjectCreationWriter(QString storeURL)
    : m_storeURL(std::move(storeURL))
{
    m_executor.setMaxThreadCount(1);
}

ProjectCreationWriter::~ProjectCreationWriter() { m_executor.waitForDone(); }

QFuture<QUuid> ProjectCreationWriter::createProject(const Workbook& workbook)
{
    auto promise = std::make_shared<QPromise<QUuid>>();
    QFuture<QUuid> future = promise->future();
    promise->start();
    m_executor.start([promise, workbook, url = m_storeURL] {
        try {
            // A repository per call, released afterwards: creations are rare.
            ProjectRepository repository(ProjectRepository::Location::libraryFile, url);
            promise->addResult(repository.createProject(workbook));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace zavovoz
