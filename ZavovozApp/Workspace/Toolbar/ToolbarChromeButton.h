#pragma once
// The look of the window-chrome buttons (the top bar's, the title control's back button):
// the kit's toolbar button, with a symbol alone (the label then names it for screen readers)
// or with its title. Main thread.

#include <QString>

class QWidget;

namespace zavovoz {

class SheetButton;

enum class ToolbarChromeLabel { iconOnly, titleAndIcon };

SheetButton* toolbarChromeButton(
    const QString& label, const QString& systemImage, ToolbarChromeLabel kind, QWidget* parent = nullptr);

} // namespace zavovoz
