#pragma once
// The process-wide table from a project file's standardized path to its connection actor.
// Entries are never removed. Any thread; the registry lock is never held while a file is
// opened.

#include <QString>
#include <memory>

namespace zavovoz {

class ProjectConnectionActor;
class ProjectRepository;

class ProjectConnectionRegistry {
public:
    // The file's actor, created on first use: the folder is created, the file opened, and
    // under the write gate the pragmas are set and the schema migrated. Every failure is
    // thrown and registers nothing; two callers racing for a new file get the same actor.
    static std::shared_ptr<ProjectConnectionActor> actor(
        const QString& databaseFilePath, const ProjectRepository& repository);
};

} // namespace zavovoz
