#include "DesignSystem/DesignTokens.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

struct TintCase {
    const char* id; // upper- or lower-case text, or nullptr for none
    const char* label;
    int position;
};

class AppearanceScope {
public:
    explicit AppearanceScope(AppearanceMode mode) { Appearance::instance().setMode(mode); }
    ~AppearanceScope() { Appearance::instance().setMode(AppearanceMode::light); }
};

} // namespace

TEST(DesignTokens, AutomaticTintPositionsFollowFnv1aOfIdOrLabel)
{
    // Expected positions computed outside this code base from the published FNV-1a 64.
    const TintCase cases[] = {
        { nullptr, "todo", 5 },
        { nullptr, "  ToDo \n", 5 }, // trimmed and lower-cased first
        { nullptr, "DONE", 3 },
        { nullptr, "In Progress", 3 },
        { nullptr, "\u00C9LAN", 2 }, // Unicode lower-casing, then UTF-8
        { nullptr, "Stra\u00DFe", 0 },
        { nullptr, "a", 4 },
        { nullptr, "", 0 }, // the empty key is 0, not the hash of nothing (which gives 5)
        { nullptr, " \t\n", 0 },
        { "12345678-9ABC-DEF0-1234-56789ABCDEF0", "todo", 3 }, // the id wins over the label
        { "12345678-9abc-def0-1234-56789abcdef0", "", 3 }, // hashed upper case whatever was read
        { "00000000-0000-0000-0000-000000000001", "todo", 2 },
    };
    for (const auto& c : cases) {
        std::optional<QUuid> id;
        if (c.id)
            id = QUuid::fromString(QString::fromLatin1(c.id));
        EXPECT_EQ(DesignTokens::automaticTintColor(id, QString::fromUtf8(c.label)), c.position)
            << (c.id ? c.id : "") << " / " << c.label;
    }
    EXPECT_EQ(DesignTokens::fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(DesignTokens, ChipFillsUseTheColourOrTheAutomaticPalette)
{
    struct Case {
        std::optional<SelectOptionColorID> color;
        ColorToken expected;
    };
    const Case cases[] = {
        { SelectOptionColorID::gray, DesignTokens::textPrimary.withOpacity(0.12) },
        { SelectOptionColorID::peach, DesignTokens::peach.withOpacity(0.34) },
        { SelectOptionColorID::yellow, DesignTokens::yellow.withOpacity(0.46) },
        { SelectOptionColorID::blue, DesignTokens::blue.withOpacity(0.18) },
        { SelectOptionColorID::green, DesignTokens::green.withOpacity(0.14) },
        { SelectOptionColorID::coral, DesignTokens::coral.withOpacity(0.16) },
        { SelectOptionColorID::plum, DesignTokens::plum.withOpacity(0.16) },
        // "a" sits at position 4: the neutral pressed fill at 0.95.
        { std::nullopt, DesignTokens::pressedFill.withOpacity(0.95) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesignTokens::selectOptionChipColor(c.color, std::nullopt, u"a"), c.expected);
    EXPECT_EQ(DesignTokens::selectOptionChipColor(std::nullopt, std::nullopt, u"   "),
        DesignTokens::textPrimary.withOpacity(0.12));
}

TEST(DesignTokens, TokensResolveToTheValueOfTheAppearance)
{
    struct Case {
        ColorToken token;
        QRgb light;
        QRgb dark;
        qreal alpha;
    };
    const Case cases[] = {
        { DesignTokens::appBackground, 0xFAF9F7, 0x1C1B19, 1.0 },
        { DesignTokens::textPrimary, 0x262522, 0xF2F0EC, 1.0 },
        { DesignTokens::blueSoft, 0x458FFF, 0x5C9CFF, 0.14 },
        { DesignTokens::blueMedium, 0x458FFF, 0x5C9CFF, 0.36 },
        { DesignTokens::coral, 0xFF5A37, 0xFF5A37, 1.0 },
        { DesignTokens::brandYellow, 0xFFC800, 0xFFC800, 1.0 },
        { DesignTokens::yellowHighlight, 0xFFDD5B, 0xFFDD5B, 0.45 },
        { DesignTokens::shadow, 0x000000, 0x000000, 0.22 },
    };
    for (const auto mode : { AppearanceMode::light, AppearanceMode::dark }) {
        AppearanceScope scope(mode);
        for (const auto& c : cases) {
            const QColor color = c.token.resolved();
            EXPECT_EQ(color.rgb() & 0xFFFFFF, mode == AppearanceMode::dark ? c.dark : c.light);
            EXPECT_NEAR(color.alphaF(), c.alpha, 1.0 / 255);
        }
        // Plain Qt widgets follow through the application palette.
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), DesignTokens::appBackground.resolved());
    }
}

TEST(DesignTokens, SystemAppearanceReadsThePaletteLightnessAndAnnouncesChanges)
{
    // Leaving the dark mode hands the palette back to the platform's (light offscreen).
    Appearance::instance().setMode(AppearanceMode::dark);
    AppearanceScope scope(AppearanceMode::system);
    EXPECT_FALSE(Appearance::instance().isDark());
    QSignalSpy changed(&Appearance::instance(), &Appearance::changed);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(Appearance::instance().isDark());
    EXPECT_EQ(DesignTokens::appBackground.resolved(), QColor(0x1C1B19));
    EXPECT_GE(changed.count(), 1);

    QPalette light;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(Appearance::instance().isDark());
    EXPECT_EQ(Appearance::modeFromRawValue(u"dark"), AppearanceMode::dark);
    EXPECT_EQ(Appearance::modeFromRawValue(u"Dark"), std::nullopt);
}

TEST(DesignTokens, FontsAreInterAtTheirPointSizes)
{
    const QFont button = DesignTokens::buttonFont.font();
    EXPECT_EQ(button.pixelSize(), 12);
    EXPECT_EQ(button.weight(), QFont::Medium);
    EXPECT_EQ(button.families().value(0), QStringLiteral("Inter"));
    EXPECT_EQ(DesignTokens::displayFont.font().weight(), QFont::DemiBold);
    EXPECT_EQ(DesignTokens::hoverAnimation.milliseconds, 120);
    EXPECT_NEAR(DesignTokens::hoverAnimation.valueAt(0.5), 0.5, 1e-6);
    EXPECT_LT(DesignTokens::panelAnimation.valueAt(0.1), 0.1); // eases in
}
