/*
 * Supplies the fixed message of the error that ProjectConnectionActor throws after retiring its
 * connection.
 */
#include "Persistence/Connections/ProjectFileGoneError.h"

namespace zavovoz {

ProjectFileGoneError::ProjectFileGoneError()
    : ZavovozError(QStringLiteral("The project file was removed or replaced while the project was open."))
{
}

} // namespace zavovoz
