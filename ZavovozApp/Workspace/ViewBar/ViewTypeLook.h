#pragma once
// How the view bar shows a view type: its symbol, its tint, its title and the one-line note
// of what it needs, as the tabs, the "More" list and the add-view rows draw them. Pure;
// any thread (resolving the tint is main-thread only).

#include "DesignSystem/ColorToken.h"
#include "Model/SheetViewType.h"

#include <QString>

namespace zavovoz {

struct ViewTypeLook {
    QString systemImage;
    ColorToken tint;
    QString title;
    QString description;

    static ViewTypeLook of(SheetViewType type);
    // "<title>. <description>."
    QString tooltip() const { return title + QStringLiteral(". ") + description + QLatin1Char('.'); }
};

} // namespace zavovoz
