// The action type dropdown on its own: what the box and the menu show for a selection in or
// out of the offered kinds, and that every pick is reported, the current kind's too. The step
// form's other dropdowns are drawn the same way.
#include "AutomationEditor/AutomationActionTypeDropdown.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using Kind = AutomationActionKind;

TEST(ActionTypeDropdownTest, TheBoxShowsTheSelectionAndTheMenuChecksItOnlyWhenOffered)
{
    struct Case {
        const char* name;
        Kind selection;
        QList<Kind> kinds;
        QStringList checked;
    };
    const QList<Case> cases = {
        { "offered", Kind::app, { Kind::updateField, Kind::app }, { "App" } },
        { "not offered", Kind::browseWeb, { Kind::updateField, Kind::app }, {} },
        { "nothing offered", Kind::useAI, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationActionTypeDropdown dropdown(
            QStringLiteral("Action type"), QStringLiteral("Choose action type"), c.selection, c.kinds, 320);
        EXPECT_EQ(dropdown.selectionLabel()->text(), title(c.selection));
        EXPECT_EQ(dropdown.menu()->actions().size(), c.kinds.size());
        QStringList checked;
        for (QAction* action : dropdown.menu()->actions())
            if (AutomationActionTypeMenuLabel::isSelectedRow(action))
                checked.append(action->text().section(u'\t', 0, 0));
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(dropdown.maximumWidth(), 320);
        EXPECT_EQ(dropdown.toolTip(), QStringLiteral("Action type"));
    }
}

TEST(ActionTypeDropdownTest, EveryPickIsReportedAndTheKeyboardOpensTheMenu)
{
    AutomationActionTypeDropdown dropdown(QStringLiteral("Action type"), QStringLiteral("Choose action type"),
        Kind::useAI, { Kind::useAI, Kind::showNotification }, 320);
    dropdown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dropdown));
    QSignalSpy picked(&dropdown, &AutomationActionTypeDropdown::selectKind);
    QTest::keyClick(dropdown.box(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown.menu()->isVisible(); }, 2000));
    QAction* current = dropdown.menu()->actions().first();
    QTest::mouseClick(dropdown.menu(), Qt::LeftButton, {}, dropdown.menu()->actionGeometry(current).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().value<Kind>(), Kind::useAI);
    // The dropdown itself does not change what it shows.
    EXPECT_EQ(dropdown.selectionLabel()->text(), QStringLiteral("Use AI"));
}

TEST(ActionTypeDropdownTest, TheTitleIsPartOfTheControlForTheClickAndTheHover)
{
    QWidget window;
    auto* dropdown = new AutomationActionTypeDropdown(QStringLiteral("Action type"),
        QStringLiteral("Choose action type"), Kind::app, { Kind::app, Kind::useAI }, 320, &window);
    window.resize(400, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* title = dropdown->findChild<SheetLabel*>();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->text(), QStringLiteral("Action type"));
    ASSERT_FALSE(dropdown->box()->isAncestorOf(title));

    QTest::mouseMove(title);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->box()->isHovered(); }, 2000));
    QTest::mouseMove(&window, QPoint(395, 115));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropdown->box()->isHovered(); }, 2000));

    QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->menu()->isVisible(); }, 2000));
    dropdown->menu()->hide();
}

TEST(ActionTypeDropdownTest, ThePlainDropdownsAreTheKitsBoxAndMenuToo)
{
    AutomationTextDropdownField method(QStringLiteral("Method"), QStringLiteral("Choose method"),
        { { QStringLiteral("GET"), QStringLiteral("GET"), QStringLiteral("GET") },
            { QStringLiteral("POST"), QStringLiteral("POST"), QStringLiteral("POST") } },
        QStringLiteral("POST"), 140);
    method.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&method));
    EXPECT_NE(qobject_cast<SheetInputContainerChrome*>(method.comboBox()->parentWidget()), nullptr);
    QSignalSpy picked(&method, &AutomationTextDropdownField::selected);

    method.comboBox()->showPopup();
    auto* menu = method.findChild<QMenu*>(QStringLiteral("automation-dropdown-menu"));
    ASSERT_NE(menu, nullptr);
    QStringList rows;
    QStringList checked;
    for (QAction* action : menu->actions()) {
        rows.append(action->text().section(u'\t', 0, 0));
        if (AutomationActionTypeMenuLabel::isSelectedRow(action))
            checked.append(rows.constLast());
    }
    EXPECT_EQ(rows, QStringList({ QStringLiteral("GET"), QStringLiteral("POST") }));
    EXPECT_EQ(checked, QStringList { QStringLiteral("POST") });
    menu->actions().constFirst()->trigger();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("GET"));
    EXPECT_EQ(method.currentValue(), QStringLiteral("GET"));
    menu->close();
}

TEST(ActionTypeDropdownTest, APlaceholderShowsFadedInTheBoxAndIsNoRowOfTheMenu)
{
    const QList<AutomationTextDropdownOption> options {
        { QStringLiteral("us"), QStringLiteral("us"), QStringLiteral("US") },
        { QStringLiteral("eu"), QStringLiteral("eu"), QStringLiteral("EU") },
    };
    struct Case {
        const char* name;
        QString selection;
        ColorToken text;
        QStringList checked;
    };
    const QList<Case> cases = {
        { "nothing matches", QStringLiteral("asia"), DesignTokens::textTertiary, {} },
        { "an option matches", QStringLiteral("eu"), DesignTokens::textPrimary, { QStringLiteral("EU") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationTextDropdownField region(
            QStringLiteral("Region"), QStringLiteral("Choose region"), options, c.selection, 200);
        region.resize(200, 60);
        region.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&region));
        // The box's text is drawn in the expected colour: some pixel of it is that colour.
        const QImage shot = region.comboBox()->grab().toImage();
        const QColor wanted = c.text.resolved();
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y)
            for (int x = 0; x < shot.width() / 2 && !found; ++x)
                found = shot.pixelColor(x, y).rgb() == wanted.rgb();
        EXPECT_TRUE(found);

        region.comboBox()->showPopup();
        auto* menu = region.findChild<QMenu*>(QStringLiteral("automation-dropdown-menu"));
        ASSERT_NE(menu, nullptr);
        QStringList rows;
        QStringList checked;
        for (QAction* action : menu->actions()) {
            rows.append(action->text().section(u'\t', 0, 0));
            if (AutomationActionTypeMenuLabel::isSelectedRow(action))
                checked.append(rows.constLast());
        }
        EXPECT_EQ(rows, QStringList({ QStringLiteral("US"), QStringLiteral("EU") }));
        EXPECT_EQ(checked, c.checked);
        menu->close();
        delete menu;
    }
}

QStringList checkedRows(QWidget& dropdown, QComboBox* box)
{
    box->showPopup();
    auto* menu = dropdown.findChild<QMenu*>(QStringLiteral("automation-dropdown-menu"));
    QStringList checked;
    if (!menu)
        return { QStringLiteral("no menu") };
    for (QAction* action : menu->actions())
        if (AutomationActionTypeMenuLabel::isSelectedRow(action))
            checked.append(action->text().section(u'\t', 0, 0));
    delete menu;
    return checked;
}

TEST(ActionTypeDropdownTest, EveryRowSharingTheSelectedValueIsCheckedAndTheFirstShows)
{
    const QList<AutomationTextDropdownOption> texts {
        { QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("First") },
        { QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("Other") },
        { QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("Second") },
    };
    struct Case {
        const char* name;
        QString selection;
        QString shown;
        QStringList checked;
    };
    const QList<Case> cases = {
        { "shared", QStringLiteral("x"), QStringLiteral("First"),
            { QStringLiteral("First"), QStringLiteral("Second") } },
        { "alone", QStringLiteral("y"), QStringLiteral("Other"), { QStringLiteral("Other") } },
        { "none", QStringLiteral("z"), QStringLiteral("Pick"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationTextDropdownField field(QStringLiteral("Value"), QStringLiteral("Pick"), texts, c.selection, 200);
        EXPECT_EQ(field.comboBox()->currentText(), c.shown);
        EXPECT_EQ(checkedRows(field, field.comboBox()), c.checked);
    }

    // Tables: a selection that names no offered table shows the placeholder and checks nothing.
    const QUuid shared = QUuid::createUuid();
    const QUuid gone = QUuid::createUuid();
    const QList<AutomationDropdownOption> tables {
        { QStringLiteral("none"), std::nullopt, QStringLiteral("Choose table"), std::nullopt },
        { QStringLiteral("t1"), shared, QStringLiteral("People"), std::nullopt },
        { QStringLiteral("t2"), shared, QStringLiteral("Again"), std::nullopt },
    };
    AutomationDropdownField sharedTable(QStringLiteral("Table"), tables, shared, 200, false);
    EXPECT_EQ(sharedTable.comboBox()->currentText(), QStringLiteral("People"));
    EXPECT_EQ(checkedRows(sharedTable, sharedTable.comboBox()),
        QStringList({ QStringLiteral("People"), QStringLiteral("Again") }));
    AutomationDropdownField goneTable(QStringLiteral("Table"), tables, gone, 200, false);
    EXPECT_EQ(goneTable.comboBox()->currentText(), QStringLiteral("Choose table"));
    EXPECT_EQ(goneTable.currentValue(), std::nullopt);
    EXPECT_EQ(checkedRows(goneTable, goneTable.comboBox()), QStringList());
}

} // namespace
} // namespace zavovoz::testing
