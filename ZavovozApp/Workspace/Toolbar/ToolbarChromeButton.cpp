/*
 * Configures a toolbar-style button from a label and a symbol.
 */
#include "Workspace/Toolbar/ToolbarChromeButton.h"

#include "DesignSystem/SheetButton.h"

namespace zavovoz {

SheetButton* toolbarChromeButton(
    const QString& label, const QString& systemImage, ToolbarChromeLabel kind, QWidget* parent)
{
    // An icon-only button gets an empty title, so the label reaches it just as the accessible name
    // set below.
    auto* button = new SheetButton(
        SheetButtonVariant::toolbar, kind == ToolbarChromeLabel::iconOnly ? QString() : label, parent);
    button->setSymbol(systemImage);
    button->setAccessibleName(label);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace zavovoz
