/*
 * Leaves starting values to the header's member initialisers, so construction emits nothing.
 */
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

CloudSessionModel::CloudSessionModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
