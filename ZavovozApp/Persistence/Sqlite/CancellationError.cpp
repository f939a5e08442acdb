/*
 * Turns a cancellation check into an exception; an empty check counts as not cancelled and is not
 * called.
 */
#include "Persistence/Sqlite/CancellationError.h"

namespace zavovoz {

CancellationError::CancellationError()
    : ZavovozError(QStringLiteral("The operation was cancelled."))
{
}

void CancellationError::throwIf(const std::function<bool()>& isCancelled)
{
    if (isCancelled && isCancelled())
        throw CancellationError();
}

} // namespace zavovoz
