#pragma once
// What the two toasts share: the panel around their row, the icon of a state and a message
// label of at most two lines. Helpers for the toast views only; main thread.

#include "DesignSystem/ColorToken.h"

#include <QString>

class QHBoxLayout;
class QWidget;

namespace zavovoz {

class SheetLabel;

class ToastLayout {
public:
    // Makes `toast` a panel of at most `maxWidth` whose content row is returned.
    static QHBoxLayout* makePanel(QWidget* toast, int maxWidth);
    // A spinner when `color` is absent, else the symbol in the emphasis font and `color`.
    static QWidget* icon(const QString& symbol, const ColorToken* color, QWidget* parent);
    static SheetLabel* message(const QString& text, QWidget* parent);
};

} // namespace zavovoz
