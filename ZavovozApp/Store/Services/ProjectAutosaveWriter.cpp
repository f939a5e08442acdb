#include "Store/Services/ProjectAutosaveWriter.h"

namespace zavovoz {

ProjectAutosaveWriter::ProjectAutosaveWriter(const QString& libraryURL)
    : m_repository(std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, libraryURL))
{
}

} // namespace zavovoz
