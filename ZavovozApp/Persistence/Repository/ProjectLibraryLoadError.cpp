#include "Persistence/Repository/ProjectLibraryLoadError.h"

#include "Persistence/Sqlite/BusyRetryPolicy.h"

namespace zavovoz {

ProjectLibraryLoadError::ProjectLibraryLoadError(const QString& libraryPath, const QString& errorText)
    : ZavovozError(
        QStringLiteral("Project library failed to load at ") + libraryPath + QStringLiteral(": ") + errorText)
    , m_libraryPath(libraryPath)
{
}

ProjectLibraryLoadError::ProjectLibraryLoadError(const QString& libraryPath, const std::exception& failure)
    : ProjectLibraryLoadError(libraryPath, BusyRetryPolicy::failureText(failure))
{
    m_failure = ProjectFileCheck::failureOf(failure);
}

} // namespace zavovoz
