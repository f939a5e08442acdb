#include "Store/Models/GridSessionModel.h"

namespace zavovoz {

GridSessionModel::GridSessionModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
