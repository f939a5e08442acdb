#pragma once
// The process-wide table from a project file's standardized path to its connection actor.
// An entry is removed only when its file was removed or replaced. Any thread; the registry
// lock is never held while a file is opened.

#include <QString>
#include <memory>

namespace zavovoz {

class ProjectConnectionActor;
class ProjectRepository;

class ProjectConnectionRegistry {
public:
    // The page cache of an actor's connection, in KiB.
    static constexpr qint64 readerPageCacheKibibytes = 64 * 1024;
    // The file's actor, created on first use: the folder is created, the file opened, and
    // under the write gate the pragmas are set and the schema migrated. Every failure is
    // thrown and registers nothing; two callers racing for a new file get the same actor.
    static std::shared_ptr<ProjectConnectionActor> actor(
        const QString& databaseFilePath, const ProjectRepository& repository);
    // Forgets the file's actor when the file at its path is no longer the one it opened (the
    // actor is retired first), so that the next actor() opens the file that is there now.
    // Not on that actor's thread.
    static void dropIfStale(const QString& databaseFilePath);
};

} // namespace zavovoz
