#pragma once
// A field type's symbol as a 16-point icon in the secondary text colour, for pickers and menus
// that list fields by type. Main thread (it paints with the current appearance).

#include "Model/SheetColumnType.h"

#include <QIcon>

namespace zavovoz {

QIcon columnTypeIcon(SheetColumnType type);

} // namespace zavovoz
