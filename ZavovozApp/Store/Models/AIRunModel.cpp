/*
 * Constructs an idle model; a non-null parent deletes it on its own destruction.
 */
#include "Store/Models/AIRunModel.h"

namespace zavovoz {

AIRunModel::AIRunModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
