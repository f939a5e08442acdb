#include "DesignSystem/SheetButtonStyle.h"

#include "DesignSystem/DesignTokens.h"

namespace zavovoz {

SheetButtonMetrics SheetButtonStyle::metrics(SheetButtonVariant variant)
{
    constexpr FontToken label12 { 12, QFont::Medium };
    constexpr FontToken label13 { 13, QFont::Medium };
    switch (variant) {
    case SheetButtonVariant::primary:
        return { DesignTokens::buttonFont, 16, std::nullopt, 32, 0, 13 };
    case SheetButtonVariant::outline:
        return { DesignTokens::buttonFont, 16, std::nullopt, 32, 1, 13 };
    case SheetButtonVariant::link:
    case SheetButtonVariant::ghost:
        return { label12, 8, std::nullopt, 28, 0, 12 };
    case SheetButtonVariant::toolbar:
        return { label12, 12, std::nullopt, 32, 0, 13 };
    case SheetButtonVariant::icon:
        return { label13, 0, 32, 32, 0, 13 };
    case SheetButtonVariant::inputAccessory:
        // The accessory label is a symbol at the small image scale.
        return { label13, 0, 24, 24, 1, 11 };
    case SheetButtonVariant::plain:
        return { DesignTokens::settingsFont, 0, std::nullopt, 0, 0, 13 };
    }
    return {};
}

SheetButtonColors SheetButtonStyle::colors(SheetButtonVariant variant, SheetButtonHover hover, SheetButtonPress press)
{
    const bool hovered = hover == SheetButtonHover::on;
    const bool pressed = press == SheetButtonPress::on;
    const bool active = hovered || pressed;
    const ColorToken none = ColorToken::clear();
    auto stateFill = [&](ColorToken rest) {
        return pressed ? DesignTokens::pressedFill : hovered ? DesignTokens::hoverFill : rest;
    };
    switch (variant) {
    case SheetButtonVariant::primary:
        return { DesignTokens::onBrand, active ? DesignTokens::brandYellowPressed : DesignTokens::brandYellow, none };
    case SheetButtonVariant::outline:
        return { active ? DesignTokens::textPrimary : DesignTokens::textSecondary,
            stateFill(DesignTokens::appBackground), hovered ? DesignTokens::borderStrong : DesignTokens::border };
    case SheetButtonVariant::link:
        return { active ? DesignTokens::textPrimary : DesignTokens::plum, stateFill(none), none };
    case SheetButtonVariant::ghost:
        return { active ? DesignTokens::textPrimary : DesignTokens::textTertiary, stateFill(none), none };
    case SheetButtonVariant::toolbar:
    case SheetButtonVariant::icon:
        return { active ? DesignTokens::textPrimary : DesignTokens::textSecondary, stateFill(none), none };
    case SheetButtonVariant::inputAccessory:
        return { active ? DesignTokens::textPrimary : DesignTokens::textSecondary,
            stateFill(DesignTokens::secondaryBackground),
            hovered ? DesignTokens::borderStrong : DesignTokens::controlBorder };
    case SheetButtonVariant::plain:
        return { DesignTokens::plum, none, none };
    }
    return {};
}

} // namespace zavovoz
