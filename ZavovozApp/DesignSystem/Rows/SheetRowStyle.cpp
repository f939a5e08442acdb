#include "DesignSystem/Rows/SheetRowStyle.h"

#include "DesignSystem/DesignTokens.h"

namespace zavovoz {

SheetRowColors SheetRowStyle::colors(
    SheetRowKind kind, SheetRowSelection selection, SheetRowHover hover, ColorToken baseFill, bool drawsBaseStroke)
{
    const bool selected = selection == SheetRowSelection::on;
    const bool hovered = hover == SheetRowHover::on;
    const auto none = ColorToken::clear();
    switch (kind) {
    case SheetRowKind::choice:
        if (selected)
            return { DesignTokens::pressedFill, DesignTokens::controlBorder };
        if (hovered)
            return { DesignTokens::hoverFill, DesignTokens::controlBorder };
        if (drawsBaseStroke)
            return { baseFill, DesignTokens::border };
        return { baseFill, std::nullopt };
    case SheetRowKind::selectableList:
        if (hovered)
            return { DesignTokens::hoverFill, DesignTokens::controlBorder };
        if (selected)
            return { DesignTokens::pressedFill, DesignTokens::controlBorder };
        return { none, std::nullopt };
    case SheetRowKind::popoverOption:
    case SheetRowKind::sidebarButton:
        if (selected)
            return { DesignTokens::pressedFill, std::nullopt };
        if (hovered)
            return { DesignTokens::hoverFill, std::nullopt };
        return { none, std::nullopt };
    case SheetRowKind::navigation:
        return { hovered ? DesignTokens::hoverFill : none, std::nullopt };
    }
    return { none, std::nullopt };
}

} // namespace zavovoz
