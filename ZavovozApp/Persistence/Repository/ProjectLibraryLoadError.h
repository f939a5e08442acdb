#pragma once
// The orderly failure of a repository whose library cannot be opened: "Project library
// failed to load at <path>: <error text>". The application reports it and stops.

#include "Support/ZavovozError.h"

namespace zavovoz {

class ProjectLibraryLoadError : public ZavovozError {
public:
    ProjectLibraryLoadError(const QString& libraryPath, const QString& errorText);
    const QString& libraryPath() const { return m_libraryPath; }

private:
    QString m_libraryPath;
};

} // namespace zavovoz
