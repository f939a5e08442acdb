#pragma once
// The eight button variants and what each looks like: font, padding, size, fill, border and
// label colour per state. Pure; any thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <optional>

namespace zavovoz {

// `plain`: only its label, in the text size of the strip it sits in, with no chrome and no
// change on hover or press (the status bar's Cancel).
enum class SheetButtonVariant { primary, outline, link, ghost, toolbar, icon, inputAccessory, plain };

// Handed through to whoever reads it (dialogs, key handling); it never changes the look.
enum class SheetButtonRole { none, destructive, cancel };

struct SheetButtonMetrics {
    FontToken font;
    qreal horizontalPadding = 0;
    std::optional<qreal> fixedWidth;
    qreal minimumHeight = 0;
    qreal borderWidth = 0;
    // Symbol glyph size of the label, in points.
    qreal symbolSize = 13;
};

struct SheetButtonColors {
    ColorToken label;
    ColorToken fill;
    ColorToken border;
};

enum class SheetButtonHover { off, on };
enum class SheetButtonPress { off, on };

class SheetButtonStyle {
public:
    static SheetButtonMetrics metrics(SheetButtonVariant variant);
    // The colours of a state: pressed first, then hovered, then at rest. Pressing leaves the
    // border alone; only hovering changes it.
    static SheetButtonColors colors(SheetButtonVariant variant, SheetButtonHover hover, SheetButtonPress press);
};

} // namespace zavovoz
