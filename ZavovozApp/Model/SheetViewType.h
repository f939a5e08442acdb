#pragma once
// How a view shows its table. Stored by raw name. Pure functions, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class SheetViewType { grid, kanban, gallery, calendar };

// "grid", "kanban", "gallery", "calendar".
QString rawValue(SheetViewType type);
// Exact, case-sensitive lookup of a raw name; none for any other text.
std::optional<SheetViewType> sheetViewTypeFromRawValue(QStringView raw);
// "Grid", "Kanban", "Gallery", "Calendar".
QString title(SheetViewType type);
// Base name of a new view of the type ("Grid view" ...).
QString defaultViewName(SheetViewType type);
// Platform symbol name of the type's icon.
QString systemImageName(SheetViewType type);
// Every case, in declaration order.
const QList<SheetViewType>& allSheetViewTypes();

} // namespace zavovoz
