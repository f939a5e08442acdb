#include "Persistence/Repository/ProjectConnectionRegistry.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectFileCheck.h"

#include <QHash>
#include <mutex>
#include <optional>

namespace zavovoz {

namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, std::shared_ptr<ProjectConnectionActor>> actors;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<ProjectConnectionActor> ProjectConnectionRegistry::actor(
    const QString& databaseFilePath, const ProjectRepository& repository)
{
    const QString key = ProjectWriteGateRegistry::standardizedPath(databaseFilePath);
    {
        std::lock_guard<std::mutex> lock(registry().lock);
        if (auto found = registry().actors.value(key))
            return found;
    }
    ProjectRepository::createParentFolder(key);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(key);
    std::optional<SqliteConnection> opened;
    {
        // The check and the set-up under one hold of the gate: a racing caller that made the
        // file a moment ago has set it up before this one looks at it, so a new project's file is
        // never refused as empty.
        WriteGateLock gateLock(gate);
        opened.emplace(ProjectRepository::openStoredFile(key, ProjectFileCheck::StoredFile::project,
            ProjectRepository::Opening::createIfMissing, repository.busyRetryPolicy().busyTimeoutMilliseconds));
        repository.migrateProjectSchema(*opened);
    }
    SqliteConnection connection = std::move(*opened);
    // The windows of a view read a field's whole index at a time (a search, a filter, a text
    // order): with SQLite's 2 MB cache each read copies its pages from the system again
    // (a tenth of a searched window's time at 100,000 records). The cache grows only as pages
    // are read.
    connection.executeScript(
        QStringLiteral("PRAGMA cache_size = -%1").arg(ProjectConnectionRegistry::readerPageCacheKibibytes));
    auto created = std::make_shared<ProjectConnectionActor>(key, std::move(connection));
    std::lock_guard<std::mutex> lock(registry().lock);
    std::shared_ptr<ProjectConnectionActor>& entry = registry().actors[key];
    if (!entry)
        entry = created;
    return entry;
}

void ProjectConnectionRegistry::dropIfStale(const QString& databaseFilePath)
{
    const QString key = ProjectWriteGateRegistry::standardizedPath(databaseFilePath);
    std::shared_ptr<ProjectConnectionActor> found;
    {
        std::lock_guard<std::mutex> lock(registry().lock);
        found = registry().actors.value(key);
    }
    if (!found || found->holdsFileAtPath())
        return;
    found->run([&found](ProjectConnectionActor::Context&) { found->retire(); });
    std::lock_guard<std::mutex> lock(registry().lock);
    if (registry().actors.value(key) == found)
        registry().actors.remove(key);
}

} // namespace zavovoz
