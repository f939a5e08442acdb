#pragma once
// The fill and outline of each kind of kit row in each state, in the order the rows decide
// them (selection first for most, hover first for selectable list rows). Pure; any thread.

#include "DesignSystem/ColorToken.h"

#include <optional>

namespace zavovoz {

enum class SheetRowKind { choice, selectableList, popoverOption, sidebarButton, navigation };
enum class SheetRowSelection { off, on };
enum class SheetRowHover { off, on };

struct SheetRowColors {
    ColorToken fill;
    // None: the row draws no outline in that state.
    std::optional<ColorToken> outline;
    friend bool operator==(const SheetRowColors&, const SheetRowColors&) = default;
};

class SheetRowStyle {
public:
    // `baseFill` and `drawsBaseStroke` count for choice rows only.
    static SheetRowColors colors(SheetRowKind kind, SheetRowSelection selection, SheetRowHover hover,
        ColorToken baseFill = ColorToken::clear(), bool drawsBaseStroke = false);
    static constexpr qreal radius = 6;
};

} // namespace zavovoz
