#pragma once
// The background writer of a store's local saves. It holds a repository of its own, opened on
// the library file of the store's repository, so saves write through their own connections to
// the same library and project files. Created by the store, owned by it; its writes run off
// the main thread once the save queue hands them over.

#include "Persistence/ProjectRepository.h"

#include <QString>
#include <memory>

namespace zavovoz {

class ProjectAutosaveWriter {
public:
    // Opens the second repository; throws ProjectLibraryLoadError as the first one would.
    explicit ProjectAutosaveWriter(const QString& libraryURL);
    ProjectRepository& repository() { return *m_repository; }

private:
    std::unique_ptr<ProjectRepository> m_repository;
};

} // namespace zavovoz
