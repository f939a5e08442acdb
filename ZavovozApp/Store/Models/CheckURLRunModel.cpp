/*
 * Hands the parent to QObject; the active flag starts false.
 */
#include "Store/Models/CheckURLRunModel.h"

namespace zavovoz {

CheckURLRunModel::CheckURLRunModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
