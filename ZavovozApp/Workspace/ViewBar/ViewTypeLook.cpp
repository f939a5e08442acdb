#include "Workspace/ViewBar/ViewTypeLook.h"

#include "DesignSystem/DesignTokens.h"

namespace zavovoz {

ViewTypeLook ViewTypeLook::of(SheetViewType type)
{
    switch (type) {
    case SheetViewType::grid:
        return { QStringLiteral("tablecells"), DesignTokens::tintBlue, QStringLiteral("Grid"),
            QStringLiteral("Works with any table") };
    case SheetViewType::kanban:
        return { QStringLiteral("rectangle.3.group"), DesignTokens::green, QStringLiteral("Kanban"),
            QStringLiteral("Needs a select field") };
    case SheetViewType::gallery:
        return { QStringLiteral("rectangle.grid.2x2"), DesignTokens::tintAmber, QStringLiteral("Gallery"),
            QStringLiteral("Uses visible fields") };
    case SheetViewType::calendar:
        return { QStringLiteral("calendar"), DesignTokens::tintRose, QStringLiteral("Calendar"),
            QStringLiteral("Needs a date field") };
    }
    return of(SheetViewType::grid);
}

} // namespace zavovoz
