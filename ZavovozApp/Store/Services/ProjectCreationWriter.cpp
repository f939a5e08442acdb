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

QFuture<QUuid> ProjectCreationWriter::createProject(const Workbook& workbook)
{
    return PoolTask::run(m_executor, [workbook, url = m_storePath] {
        // A repository per call, released afterwards: creations are rare.
        ProjectRepository repository(ProjectRepository::Location::libraryFile, url);
        return repository.createProject(workbook);
    });
}

} // namespace zavovoz
