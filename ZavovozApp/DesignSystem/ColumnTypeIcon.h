#pragma once
// Symbols as 16-point icons in the secondary text colour, for pickers and menus: any named
// symbol, and a field type's symbol for those that list fields by type. Main thread (they paint
// with the current appearance).

#include "Model/SheetColumnType.h"

#include <QIcon>
#include <QStringView>

namespace zavovoz {

QIcon menuSymbolIcon(QStringView name);
QIcon columnTypeIcon(SheetColumnType type);

} // namespace zavovoz
