#include "Store/Models/ProjectLibraryModel.h"

namespace zavovoz {

ProjectLibraryModel::ProjectLibraryModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace zavovoz
