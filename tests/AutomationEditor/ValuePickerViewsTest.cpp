// The value picker's views driven with QTest clicks and keys: the button (absent with nothing to
// offer), its popover reporting one choice and closing, drilling in and back, the search field
// and its empty result, and a disabled information row.
#include "ValuePickerDriving.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>

namespace zavovoz::testing {
namespace {

class ValuePickerViewsTest : public ::testing::Test {
protected:
    ValuePickerViewsTest()
    {
        sources.fieldOptions = { { QUuid::createUuid(), QStringLiteral("Name"), SheetColumnType::text } };
        AutomationActionOutputOption output;
        output.actionID = QUuid::createUuid();
        output.actionIndex = 2;
        output.actionKind = AutomationActionKind::httpRequest;
        output.actionTitle = QStringLiteral("HTTP request");
        output.sampleValue = QStringLiteral(R"({"data": {"rows": [1, 2]}})");
        untested = output;
        untested.actionID = QUuid::createUuid();
        untested.actionIndex = 3;
        untested.sampleValue.reset();
        sources.actionOutputOptions = { output, untested };
    }

    AutomationTemplateTokenSources sources;
    AutomationActionOutputOption untested;
};

TEST_F(ValuePickerViewsTest, TheButtonOffersValuesOnlyWhenThereAreAny)
{
    AutomationValuePickerButton nothing({}, AutomationValuePickerButton::LabelPresentation::title);
    EXPECT_EQ(nothing.button(), nullptr);
    EXPECT_TRUE(nothing.isHidden());

    AutomationValuePickerButton icon(sources, AutomationValuePickerButton::LabelPresentation::iconOnly);
    ASSERT_NE(icon.button(), nullptr);
    EXPECT_EQ(icon.button()->accessibleName(), QStringLiteral("Choose value"));
    EXPECT_EQ(icon.button()->toolTip(), QStringLiteral("Choose a record field or previous step value"));

    AutomationValuePickerButton titled(sources, AutomationValuePickerButton::LabelPresentation::title);
    titled.show();
    QStringList chosen;
    QObject::connect(&titled, &AutomationValuePickerButton::selected,
        [&](const AutomationValuePickerSelection& selection) { chosen.append(selection.templateToken()); });
    chooseInPicker(titled, { QStringLiteral("Trigger record"), QStringLiteral("Name") });
    EXPECT_EQ(chosen,
        QStringList { QStringLiteral("{{field:") + UuidText::format(sources.fieldOptions.first().id) + u"}}"_qs });

    // Every opening starts on the root groups.
    QTest::mouseClick(titled.button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return titled.isPresented(); }, 5000));
    EXPECT_EQ(titled.picker()->header()->title(), QStringLiteral("Choose value"));
    titled.picker()->window()->close();
    EXPECT_FALSE(titled.isPresented());
}

TEST_F(ValuePickerViewsTest, DrillingSearchingAndADisabledRow)
{
    AutomationValuePickerContentView picker(
        AutomationValuePickerContent(AutomationValuePickerContent::rootNodes(sources), QString()));
    picker.show();
    EXPECT_TRUE(picker.header()->backButton()->isHidden());
    clickPickerRows(
        picker, { QStringLiteral("Previous actions"), QStringLiteral("HTTP response"), QStringLiteral("data") });
    EXPECT_EQ(picker.header()->title(), QStringLiteral("data"));
    EXPECT_FALSE(picker.header()->backButton()->isHidden());
    ASSERT_NE(picker.row(QStringLiteral("rows")), nullptr);
    EXPECT_NE(picker.row(QStringLiteral("rows"))->findChild<SafeSymbol*>(QStringLiteral("value-picker-row-chevron")),
        nullptr);

    // Spaces are no search: the level and Back stay.
    QTest::keyClicks(picker.searchField(), QStringLiteral("  "));
    EXPECT_EQ(picker.header()->title(), QStringLiteral("data"));
    QTest::keyClicks(picker.searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(picker.header()->title(), QStringLiteral("Search results"));
    EXPECT_TRUE(picker.header()->backButton()->isHidden());
    ASSERT_NE(picker.emptyLabel(), nullptr);
    EXPECT_EQ(picker.emptyLabel()->text(), QStringLiteral("No matching values"));
    QTest::keyClick(picker.searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
    EXPECT_EQ(picker.header()->title(), QStringLiteral("data"));

    QTest::mouseClick(picker.header()->backButton(), Qt::LeftButton);
    QTest::mouseClick(picker.header()->backButton(), Qt::LeftButton);
    EXPECT_EQ(picker.header()->title(), QStringLiteral("Previous actions"));

    // The second step's source: it was never tested, so only its whole value can be chosen.
    AutomationValuePickerRow* second = picker.rows().at(1);
    QTest::mouseClick(second, Qt::LeftButton);
    AutomationValuePickerRow* info = picker.row(QStringLiteral("Test Action 3 first to choose individual values"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isEnabled());
    EXPECT_EQ(info->findChild<SafeSymbol*>(QStringLiteral("value-picker-row-chevron")), nullptr);
    EXPECT_EQ(info->toolTip(), info->node().title);
    bool chosen = false;
    QObject::connect(&picker, &AutomationValuePickerContentView::selected, [&] { chosen = true; });
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(picker.row(QStringLiteral("Whole response"))->toolTip(), QStringLiteral("Whole response, HTTP response"));
}

TEST_F(ValuePickerViewsTest, TheSearchFieldTheEmptyTextAndARowKeepTheirInsetsAndShape)
{
    AutomationValuePickerContentView picker(
        AutomationValuePickerContent(AutomationValuePickerContent::rootNodes(sources), QString()));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QApplication::processEvents();
    // With ZAVOVOZ_SCREENSHOT_DIR set, the picker is saved there in both appearances to be looked at.
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    const auto save = [&](const QString& name) {
        if (shots.isEmpty())
            return;
        for (const AppearanceMode mode : { AppearanceMode::dark, AppearanceMode::light }) {
            Appearance::instance().setMode(mode);
            QApplication::processEvents();
            picker.grab().save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(name, Appearance::rawValue(mode))));
        }
    };
    save(QStringLiteral("value-picker"));

    // The text stops 8 points short of its box, before the box's own 4 points of trailing room.
    QLineEdit* search = picker.searchField();
    QWidget* box = search->parentWidget();
    const QRect text(search->mapTo(box, search->contentsRect().topLeft()), search->contentsRect().size());
    EXPECT_EQ(text.left(), 8);
    EXPECT_EQ(text.right() + 1, box->width() - 12);

    // A row's rounded corner is outside its click shape.
    bool chosen = false;
    QObject::connect(&picker, &AutomationValuePickerContentView::selected, [&] { chosen = true; });
    clickPickerRows(picker, { QStringLiteral("Trigger record") });
    AutomationValuePickerRow* name = picker.row(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(1, 0));
    EXPECT_FALSE(chosen);
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(4, name->height() / 2));
    EXPECT_TRUE(chosen);

    // The empty text sits 12 points inside the scrolling area.
    picker.searchField()->setFocus();
    QTest::keyClicks(picker.searchField(), QStringLiteral("zzz"));
    QApplication::processEvents();
    EXPECT_EQ(picker.searchField()->text(), QStringLiteral("zzz"));
    ASSERT_NE(picker.emptyLabel(), nullptr);
    const QWidget* area = picker.findChild<QScrollArea*>()->viewport();
    const QPoint textTopLeft = picker.emptyLabel()->mapTo(area, picker.emptyLabel()->contentsRect().topLeft());
    EXPECT_EQ(textTopLeft, QPoint(12, 12));
    save(QStringLiteral("value-picker-empty"));
}

} // namespace
} // namespace zavovoz::testing
