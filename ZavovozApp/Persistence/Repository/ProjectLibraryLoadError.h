#pragma once
// The orderly failure of a repository whose library cannot be opened: "Project library
// failed to load at <path>: <error text>", for the log. The application tells the person in
// words what kept it from the library (failure()) and stops, or waits while it is busy.

#include "Persistence/Schema/ProjectFileCheck.h"
#include "Support/ZavovozError.h"

#include <exception>

namespace zavovoz {

class ProjectLibraryLoadError : public ZavovozError {
public:
    ProjectLibraryLoadError(const QString& libraryPath, const QString& errorText);
    ProjectLibraryLoadError(const QString& libraryPath, const std::exception& failure);
    const QString& libraryPath() const { return m_libraryPath; }
    ProjectFileCheck::Failure failure() const { return m_failure; }

private:
    QString m_libraryPath;
    ProjectFileCheck::Failure m_failure = ProjectFileCheck::Failure::other;
};

} // namespace zavovoz
