/*
 * Keeps the names and icon of the view types in one table, from which the text functions read a
 * row by enum value and the raw name lookup searches row by row.
 */
#include "Model/SheetViewType.h"

namespace zavovoz {

namespace {

struct SheetViewTypeRow {
    SheetViewType type;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* viewName;
    const char16_t* image;
};

// The rows must stand in the declaration order of the enum, because rowOf() uses the enum value as
// the index: kanban is 1 and takes the second row. A new type needs its row here and its entry in
// allSheetViewTypes().
constexpr SheetViewTypeRow kViewTypeRows[] = {
    { SheetViewType::grid, u"grid", u"Grid", u"Grid view", u"tablecells" },
    { SheetViewType::kanban, u"kanban", u"Kanban", u"Kanban view", u"rectangle.3.group" },
    { SheetViewType::gallery, u"gallery", u"Gallery", u"Gallery view", u"rectangle.grid.2x2" },
    { SheetViewType::calendar, u"calendar", u"Calendar", u"Calendar view", u"calendar" },
};

const SheetViewTypeRow& rowOf(SheetViewType type) { return kViewTypeRows[static_cast<int>(type)]; }

} // namespace

QString rawValue(SheetViewType type) { return QString::fromUtf16(rowOf(type).raw); }

std::optional<SheetViewType> sheetViewTypeFromRawValue(QStringView raw)
{
    // Compares whole strings, so "Grid" does not match "grid" and gives none.
    for (const SheetViewTypeRow& row : kViewTypeRows) {
        if (raw == QStringView(row.raw))
            return row.type;
    }
    return std::nullopt;
}

QString title(SheetViewType type) { return QString::fromUtf16(rowOf(type).title); }

QString defaultViewName(SheetViewType type) { return QString::fromUtf16(rowOf(type).viewName); }

QString systemImageName(SheetViewType type) { return QString::fromUtf16(rowOf(type).image); }

const QList<SheetViewType>& allSheetViewTypes()
{
    static const QList<SheetViewType> all
        = { SheetViewType::grid, SheetViewType::kanban, SheetViewType::gallery, SheetViewType::calendar };
    return all;
}

} // namespace zavovoz
