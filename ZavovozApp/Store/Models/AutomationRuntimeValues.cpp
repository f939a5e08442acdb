/*
 * Turns a button run state into text; any state but queued gives "running".
 */
#include "Store/Models/AutomationRuntimeValues.h"

namespace zavovoz {

QString rawValue(AutomationButtonRunState state)
{
    return state == AutomationButtonRunState::queued ? QStringLiteral("queued") : QStringLiteral("running");
}

} // namespace zavovoz
