#pragma once
// Small pieces the chat panel and the proposal card share: a wrapping text the user can
// select, a symbol of a given glyph size, and the fonts the chat uses beyond the kit's.
// Main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <QString>

class QWidget;

namespace zavovoz {

class SafeSymbol;
class SheetLabel;

namespace ZadChatParts {

inline constexpr FontToken rowTitleFont { 10, QFont::DemiBold };

// Word-wrapped and selectable with the mouse and keyboard.
SheetLabel* wrappingText(const QString& text, FontToken font, ColorToken color, QWidget* parent = nullptr);
// A symbol of `glyphSize` in a column `width` wide, pushed down by `topInset`; added to its
// row aligned to the top, it lines up with the first line of a text beside it.
QWidget* symbolColumn(
    const QString& name, qreal glyphSize, ColorToken color, int width, int topInset, QWidget* parent = nullptr);

} // namespace ZadChatParts

} // namespace zavovoz
