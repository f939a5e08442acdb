/*
 * Starts without progress and with empty hashes, emitting no signal.
 */
#include "Store/Models/AutomationRuntimeModel.h"

namespace zavovoz {

AutomationRuntimeModel::AutomationRuntimeModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
