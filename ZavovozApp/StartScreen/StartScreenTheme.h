#pragma once
// The start screen's design roles mapped onto the kit's tokens, so that its screens read as
// their design names them. Constants; any thread.

#include "DesignSystem/DesignTokens.h"

namespace zavovoz::StartScreenTheme {

inline constexpr ColorToken background = DesignTokens::appBackground;
inline constexpr ColorToken mutedSurface = DesignTokens::secondaryBackground;
inline constexpr ColorToken hoverSurface = DesignTokens::hoverFill;
inline constexpr ColorToken placeholderFill = DesignTokens::pressedFill;
inline constexpr ColorToken border = DesignTokens::border;
inline constexpr ColorToken hoverBorder = DesignTokens::borderStrong;
inline constexpr ColorToken primaryText = DesignTokens::textPrimary;
inline constexpr ColorToken secondaryText = DesignTokens::textSecondary;
inline constexpr ColorToken tertiaryText = DesignTokens::textTertiary;
inline constexpr ColorToken accent = DesignTokens::blue;
inline constexpr ColorToken accentWash = DesignTokens::blueSoft;
inline constexpr ColorToken accentOutline = DesignTokens::blueMedium;
inline constexpr ColorToken success = DesignTokens::green;
inline constexpr ColorToken plum = DesignTokens::plumDeep;
inline constexpr ColorToken linkPlum = DesignTokens::plum;
inline constexpr ColorToken coral = DesignTokens::coral;
inline constexpr ColorToken orange = DesignTokens::peach;
inline constexpr ColorToken yellow = DesignTokens::brandYellow;

inline constexpr FontToken captionFont { 12, QFont::Normal };
inline constexpr FontToken labelFont { 12, QFont::Medium };
inline constexpr FontToken bodyFont { 14, QFont::Normal };
inline constexpr FontToken emphasisFont { 14, QFont::Medium };
inline constexpr FontToken sheetTitleFont { 16, QFont::DemiBold };
inline constexpr FontToken titleFont { 24, QFont::DemiBold };
inline constexpr FontToken heroTitleFont { 32, QFont::DemiBold };
inline constexpr FontToken cardTitleFont { 13, QFont::Medium };

} // namespace zavovoz::StartScreenTheme
