/*
 * Gives the toasts their common look. makePanel comes first, since it installs the toast's layout
 * and returns the row that the caller then fills with the results of icon and message.
 */
#include "DesignSystem/Toasts/ToastLayout.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

// Call it once per toast, and only on a widget without a layout: Qt does not replace a layout that
// is already installed.
QHBoxLayout* ToastLayout::makePanel(QWidget* toast, int maxWidth)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* panel
        = new SheetPanelChrome(DesignTokens::secondaryBackground, 8, DesignTokens::controlBorder, content, toast);
    auto* outer = new QVBoxLayout(toast);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    toast->setMaximumWidth(maxWidth);
    // The width may shrink or grow up to maxWidth, while the height stays at what the content asks
    // for.
    toast->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return row;
}

QWidget* ToastLayout::icon(const QString& symbol, const ColorToken* color, QWidget* parent)
{
    if (!color)
        return new SheetProgressSpinner(parent);
    auto* view = new SafeSymbol(symbol, symbol, parent);
    view->setGlyphSize(DesignTokens::emphasisFont.size);
    view->setColor(*color);
    return view;
}

SheetLabel* ToastLayout::message(const QString& text, QWidget* parent)
{
    auto* label = new SheetLabel(text, DesignTokens::bodyFont, DesignTokens::textPrimary, parent);
    // With a line spacing of 20, for example, the label is at most 40 high, and a third wrapped
    // line is not visible.
    label->setWordWrap(true);
    // Two lines at most, always given their full height; a longer text is cut.
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing());
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace zavovoz
