#include "Persistence/Sqlite/CancellationError.h"

namespace zavovoz {

CancellationError::CancellationError()
    : ZavovozError(QStringLiteral("The operation was cancelled."))
{
}

} // namespace zavovoz
