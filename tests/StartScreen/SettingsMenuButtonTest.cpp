// The account menu: its entries by placement and account, worked out when the menu opens,
// and the only part of it that is drawn.

#include "StartScreenFixture.h"

#include "StartScreen/SettingsMenuButton.h"

#include "DesignSystem/DesignTokens.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

namespace zavovoz::testing {
namespace {

class SettingsMenuButtonTest : public StartScreenFixture {
protected:
    // The entries as the user reads them, "-" for a divider, submenus in brackets.
    static QStringList entries(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                texts.append(QStringLiteral("-"));
            else if (action->menu())
                texts.append(action->text() + QStringLiteral(" [") + entries(*action->menu()).join(u',') + u']');
            else
                texts.append(action->text());
        }
        return texts;
    }
    static QAction* entry(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

TEST_F(SettingsMenuButtonTest, TheEntriesFollowThePlacementAndTheAccount)
{
    ZavovozCloudAccount noTeam = finishedAccount();
    noTeam.organizationName.reset();
    ZavovozCloudAccount flagged = finishedAccount();
    flagged.onboardingRequired = true;
    struct Case {
        const char* name;
        std::optional<ZavovozCloudAccount> account;
        SettingsMenuButton::ExportActions exports;
        QStringList entries;
    };
    const QStringList exportMenu { QStringLiteral("Settings"), QStringLiteral("-"),
        QStringLiteral("Export [CSV,Excel]") };
    const Case cases[] = {
        { "start screen, signed out", std::nullopt, SettingsMenuButton::ExportActions::hidden,
            { QStringLiteral("Settings") } },
        { "start screen, no team", noTeam, SettingsMenuButton::ExportActions::hidden,
            { QStringLiteral("Settings"), QStringLiteral("-"), QStringLiteral("Finish Cloud Setup") } },
        { "workspace, set up", finishedAccount(), SettingsMenuButton::ExportActions::shown, exportMenu },
        { "workspace, asked again", flagged, SettingsMenuButton::ExportActions::shown,
            exportMenu + QStringList { QStringLiteral("-"), QStringLiteral("Finish Cloud Setup") } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        identity.setCloudAccount(test.account);
        SettingsMenuButton button(*store, test.exports, {}, 188);
        std::unique_ptr<QMenu> menu(button.makeMenu(nullptr));
        EXPECT_EQ(entries(*menu), test.entries);
    }
}

TEST_F(SettingsMenuButtonTest, AClickOpensTheMenuAndItsEntriesActOnTheStore)
{
    int settingsShown = 0;
    SettingsMenuButton button(
        *store, SettingsMenuButton::ExportActions::hidden, [&] { ++settingsShown; }, 188);
    showAt(button, button.sizeHint());
    EXPECT_EQ(button.objectName(), QStringLiteral("settings-menu-button"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Settings"));
    // Only the gear is laid out, however wide the label area.
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(button.menuPosition(), button.mapToGlobal(QPoint(32 - 188, 32)));

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(button.openMenu(), nullptr);
    entry(*button.openMenu(), QStringLiteral("Settings"))->trigger();
    // An entry acts on the next turn, after the menu has let go of the click.
    EXPECT_EQ(settingsShown, 0);
    ASSERT_TRUE(waitUntil([&] { return settingsShown == 1; }));

    // The account changed since the last opening: the next menu follows it.
    button.openMenu()->close();
    ASSERT_TRUE(waitUntil([&] { return button.openMenu() == nullptr; }));
    ZavovozCloudAccount noTeam = finishedAccount();
    noTeam.organizationName.reset();
    identity.setCloudAccount(noTeam);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(button.openMenu(), nullptr);
    entry(*button.openMenu(), QStringLiteral("Finish Cloud Setup"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().cloudAuthPresentation().has_value(); }));
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::setup);
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened Zavovoz Cloud setup"));
    button.openMenu()->close();
}

// The gear's darkest pixel on the light window: its colour where the glyph is solid.
QColor gearColour(SettingsMenuButton& button)
{
    const QImage image = button.grab().toImage();
    QColor solid(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() < solid.lightness())
                solid = pixel;
        }
    }
    return solid;
}

TEST_F(SettingsMenuButtonTest, TheGearIsDrawnInTheTertiaryTextColourAlsoUnderThePointer)
{
    SettingsMenuButton button(*store, SettingsMenuButton::ExportActions::hidden, {}, 188);
    showAt(button, button.sizeHint());
    const QColor tertiary = DesignTokens::textTertiary.resolved();
    EXPECT_EQ(gearColour(button).rgb(), tertiary.rgb());
    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), button.mapToGlobal(QPointF(16, 16)));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(gearColour(button).rgb(), tertiary.rgb());
}

} // namespace
} // namespace zavovoz::testing
