/*
 * Starts with flags false, optionals empty and task pointers null.
 */
#include "Store/Models/CloudIdentityModel.h"

namespace zavovoz {

CloudIdentityModel::CloudIdentityModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
