/*
 * Builds the error texts; a launch failure given as an error number is turned into the system's
 * text and passed on, so both constructors word it alike.
 */
#include "AI/PlatformErrors.h"

#include <cstring>

namespace zavovoz {

ProcessLaunchError::ProcessLaunchError(const QString& program, int errorNumber)
    : ProcessLaunchError(program, QString::fromLocal8Bit(std::strerror(errorNumber)))
{
}

ProcessLaunchError::ProcessLaunchError(const QString& program, const QString& reason)
    : ZavovozError(QStringLiteral("The program %1 could not be started: %2").arg(program, reason))
{
}

JSONCodingError::JSONCodingError(const QString& description)
    : ZavovozError(description)
{
}

} // namespace zavovoz
