#include "Persistence/Repository/ProjectLibraryLoadError.h"

namespace zavovoz {

ProjectLibraryLoadError::ProjectLibraryLoadError(const QString& libraryPath, const QString& errorText)
    : ZavovozError(
        QStringLiteral("Project library failed to load at ") + libraryPath + QStringLiteral(": ") + errorText)
    , m_libraryPath(libraryPath)
{
}

} // namespace zavovoz
