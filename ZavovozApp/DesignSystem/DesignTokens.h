#pragma once
// The application's look in one place: colours with light and dark values, the type scale,
// the two animations, the automatic tint palette and the fill of select-option chips. Every
// kit control and the painted grid read these. Constants and pure functions; any thread
// (resolving a colour for the current appearance is main-thread only).

#include "DesignSystem/AnimationToken.h"
#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"
#include "Model/SelectOptionColorID.h"

#include <QStringView>
#include <QUuid>
#include <array>
#include <optional>

namespace zavovoz {

class DesignTokens {
public:
    // Colours.
    static constexpr ColorToken appBackground = ColorToken::pair(0xFAF9F7, 0x1C1B19);
    static constexpr ColorToken sidebarBackground = ColorToken::pair(0xFCFBFA, 0x232220);
    static constexpr ColorToken secondaryBackground = ColorToken::pair(0xF1F0ED, 0x252420);
    static constexpr ColorToken hoverFill = ColorToken::pair(0xECEAE6, 0x2C2A25);
    static constexpr ColorToken pressedFill = ColorToken::pair(0xE3E1DD, 0x34322C);
    static constexpr ColorToken neutralFill = ColorToken::pair(0xE7E5E1, 0x33312B);
    static constexpr ColorToken warmFill = ColorToken::pair(0xFFE8D6, 0x3A2C20);
    static constexpr ColorToken assistantBubble = ColorToken::pair(0xFFF6D3, 0x2C2818);
    static constexpr ColorToken inverseFill = ColorToken::pair(0x111827, 0x4A4843);
    static constexpr ColorToken border = ColorToken::pair(0xE4E1DC, 0x35332E);
    static constexpr ColorToken controlBorder = ColorToken::pair(0xD6D2CA, 0x46423B);
    static constexpr ColorToken borderStrong = ColorToken::pair(0xCEC9C1, 0x4B473F);
    static constexpr ColorToken textPrimary = ColorToken::pair(0x262522, 0xF2F0EC);
    static constexpr ColorToken textSecondary = ColorToken::pair(0x5E5B56, 0xB6B1A8);
    static constexpr ColorToken textTertiary = ColorToken::pair(0x918D86, 0x8C887F);
    static constexpr ColorToken blue = ColorToken::pair(0x458FFF, 0x5C9CFF);
    static constexpr ColorToken blueSoft = blue.withOpacity(0.14);
    static constexpr ColorToken blueMedium = blue.withOpacity(0.36);
    static constexpr ColorToken green = ColorToken::pair(0x006400, 0x4FCB5E);
    static constexpr ColorToken plum = ColorToken::pair(0x52003D, 0xD98FC4);
    static constexpr ColorToken plumDeep = ColorToken::pair(0x3A032D, 0xE3A9D6);
    static constexpr ColorToken coral = ColorToken::fixed(0xFF5A37);
    static constexpr ColorToken peach = ColorToken::fixed(0xFF8F2E);
    static constexpr ColorToken yellow = ColorToken::fixed(0xFFDD5B);
    static constexpr ColorToken yellowHighlight = ColorToken::fixed(0xFFDD5B, 0.45);
    static constexpr ColorToken brandYellow = ColorToken::fixed(0xFFC800);
    static constexpr ColorToken brandYellowPressed = ColorToken::fixed(0xE6B400);
    static constexpr ColorToken gold = ColorToken::pair(0xE6B400, 0xFFD43B);
    static constexpr ColorToken onBrand = ColorToken::fixed(0x3A032D);
    static constexpr ColorToken assistantMark = ColorToken::fixed(0x52003D);
    static constexpr ColorToken white = ColorToken::fixed(0xFFFFFF);
    static constexpr ColorToken shadow = ColorToken::fixed(0x000000, 0.22);
    static constexpr ColorToken tintBlue = ColorToken::pair(0x2563EB, 0x6AA0FF);
    static constexpr ColorToken tintAmber = ColorToken::pair(0xB45309, 0xE39A4D);
    static constexpr ColorToken tintRose = ColorToken::pair(0x9F1239, 0xF06A8B);

    // Fonts.
    static constexpr FontToken displayFont { 32, QFont::DemiBold };
    static constexpr FontToken heroTitleFont { 24, QFont::DemiBold };
    static constexpr FontToken pageTitleFont { 22, QFont::DemiBold };
    static constexpr FontToken sectionTitleFont { 18, QFont::DemiBold };
    static constexpr FontToken datePickerTitleFont { 17, QFont::DemiBold };
    static constexpr FontToken datePickerTodayFont { 17, QFont::Normal };
    static constexpr FontToken headlineFont { 16, QFont::DemiBold };
    static constexpr FontToken emphasisFont { 16, QFont::Medium };
    static constexpr FontToken datePickerDayFont { 16, QFont::Normal };
    static constexpr FontToken datePickerWeekdayFont { 15, QFont::Normal };
    static constexpr FontToken bodyFont { 14, QFont::Normal };
    static constexpr FontToken bodyMediumFont { 14, QFont::Medium };
    static constexpr FontToken inputFont { 14, QFont::Normal };
    static constexpr FontToken chatFont { 13, QFont::Normal };
    static constexpr FontToken chatMediumFont { 13, QFont::Medium };
    static constexpr FontToken settingsFont { 13, QFont::Normal };
    static constexpr FontToken sidebarFont { 13, QFont::Normal };
    static constexpr FontToken sidebarHeaderFont { 13, QFont::Normal };
    static constexpr FontToken captionFont { 12, QFont::Normal };
    static constexpr FontToken captionMediumFont { 12, QFont::Medium };
    static constexpr FontToken buttonFont { 12, QFont::Medium };

    // Animations: every hover and press change of a control; panels, toasts and expanding
    // content.
    static constexpr AnimationToken hoverAnimation { 120 };
    static constexpr AnimationToken panelAnimation { 220 };

    // Control shape shared by the kit.
    static constexpr qreal cornerRadius = 6;
    static constexpr qreal disabledOpacity = 0.45;

    // The six fills given to options without a colour of their own, in palette order.
    static const std::array<ColorToken, 6>& automaticTintPalette();
    // The palette position (0-5) of an option: FNV-1a 64 of the upper-case identifier text
    // when there is an identifier, else of the trimmed, lower-cased label; 0 for an empty key.
    static int automaticTintColor(const std::optional<QUuid>& optionID, QStringView label);
    // The base colour of a select colour.
    static ColorToken selectOptionColor(SelectOptionColorID color);
    // The chip fill of a select option: its colour at the chip opacity, or the automatic tint.
    static ColorToken selectOptionChipColor(
        std::optional<SelectOptionColorID> color, const std::optional<QUuid>& optionID, QStringView label);

    // 64-bit FNV-1a of bytes (offset basis 0xcbf29ce484222325, prime 0x100000001b3).
    static quint64 fnv1a64(QByteArrayView bytes);
};

} // namespace zavovoz
