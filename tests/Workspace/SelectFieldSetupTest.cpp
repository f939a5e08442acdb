// The select field set-up on a shown grid: opened from the header menu's own entry, after a
// type change to a select type and for a new select column, edited with the mouse and keys,
// and saved as one step that undo takes back whole.
#include "PickerFixture.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "Grid/ColumnCreationPopoverView.h"
#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "Store/Views/StoreRecords.h"
#include "Workspace/Pickers/SelectFieldSetupView.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"
#include "Workspace/ZavovozViewRouter.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>

namespace zavovoz::testing {
namespace {

class SelectFieldSetupTest : public PickerFixture {
protected:
    GridMenu headerMenu(qint64 column)
    {
        GridMenu menu = grid().contextMenu(headerCentre(column));
        settle();
        return menu;
    }
    static QStringList labels(const QList<SelectOption>& options)
    {
        QStringList list;
        for (const SelectOption& option : options)
            list.append(option.label);
        return list;
    }
    static void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static QAbstractButton* buttonNamed(QWidget* within, const QString& accessibleName)
    {
        for (QAbstractButton* button : within->findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == accessibleName)
                return button;
        }
        return nullptr;
    }
};

TEST_F(SelectFieldSetupTest, AChangeToASelectTypeOpensItsSetUpForThatColumn)
{
    showItems();
    const GridMenu menu = headerMenu(notes);
    EXPECT_EQ(menu.item(QStringLiteral("Configure Select...")), nullptr);
    const GridMenuItem* types = menu.item(QStringLiteral("Field Type"));
    ASSERT_NE(types, nullptr);
    const GridMenuItem* multiple = nullptr;
    for (const GridMenuItem& type : types->submenu) {
        if (type.title == QStringLiteral("Multi select"))
            multiple = &type;
    }
    ASSERT_NE(multiple, nullptr);
    grid().performMenuItem(*multiple);
    SelectFieldSetupView* setup = waitForPopover<SelectFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->column(), notes);
    EXPECT_EQ(setup->title(), QStringLiteral("Multi select"));
    EXPECT_EQ(setup->nameField()->text(), QStringLiteral("Notes"));
    EXPECT_EQ(store->workbook().activeSheet().columnType(notes), SheetColumnType::multiSelect);

    // A change to a type without a set-up opens none.
    grid().popovers().close();
    const GridMenu amountMenu = headerMenu(amount);
    for (const GridMenuItem& type : amountMenu.item(QStringLiteral("Field Type"))->submenu) {
        if (type.title == QStringLiteral("Text"))
            grid().performMenuItem(type);
    }
    settle();
    EXPECT_EQ(shownPopover<SelectFieldSetupView>(), nullptr);
}

TEST_F(SelectFieldSetupTest, DoneWritesNameOptionsAndColoursAsOneStepThatUndoTakesBack)
{
    showItems();
    const SpreadsheetSheet before = store->workbook().activeSheet();
    const qsizetype steps = store->undoStack().size();
    const GridMenu menu = headerMenu(stage);
    const GridMenuItem* configure = menu.item(QStringLiteral("Configure Select..."));
    ASSERT_NE(configure, nullptr);
    EXPECT_EQ(configure->symbolName, QStringLiteral("gearshape"));
    grid().performMenuItem(*configure);
    SelectFieldSetupView* setup = waitForPopover<SelectFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->title(), QStringLiteral("Single select"));
    EXPECT_EQ(labels(setup->setup().options), (QStringList { "To do", "In progress", "Done" }));

    retype(setup->nameField(), QStringLiteral("Phase"));
    retype(setup->optionField(2), QStringLiteral("Finished"));
    clickButton(buttonNamed(setup, QStringLiteral("Remove To do")));
    clickButton(setup->addButton());
    // Two options were left: the new one is the third, in the third colour.
    ASSERT_EQ(setup->setup().options.size(), 3);
    EXPECT_EQ(setup->setup().options.last().label, QStringLiteral("Option 3"));
    EXPECT_EQ(setup->setup().options.last().colorID, SelectOptionColorID::blue);
    clickButton(setup->doneButton());
    ASSERT_TRUE(popoverClosed());

    const SpreadsheetSheet& after = store->workbook().activeSheet();
    EXPECT_EQ(after.fieldName(stage), QStringLiteral("Phase"));
    const QList<SelectOption> options = stageOptions();
    EXPECT_EQ(labels(options), (QStringList { "In progress", "Finished", "Option 3" }));
    // Options without a colour keep none: the grid goes on drawing them in their tint.
    EXPECT_EQ(options.at(0).colorID, std::nullopt);
    EXPECT_EQ(options.at(1).colorID, std::nullopt);
    EXPECT_EQ(options.at(2).colorID, SelectOptionColorID::blue);
    EXPECT_EQ(storedText(4, stage), QStringLiteral("Finished"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Select field configured"));
    ASSERT_EQ(store->undoStack().size(), steps + 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Configure Select"));

    ASSERT_TRUE(grid().performEditCommand(SpreadsheetGridView::EditCommand::undo));
    settle();
    const SpreadsheetSheet& undone = store->workbook().activeSheet();
    EXPECT_EQ(undone.fieldName(stage), QStringLiteral("Stage"));
    EXPECT_EQ(undone.fieldOptions().value(stage), before.fieldOptions().value(stage));
    for (qint64 row = 2; row <= 9; ++row)
        EXPECT_EQ(storedText(row, stage), before.rawValue(row, stage)) << row;
}

TEST_F(SelectFieldSetupTest, DoneWithoutAChangeWritesNothingAndTheOptionsShowTheColoursTheGridDraws)
{
    showItems();
    const SpreadsheetSheet before = store->workbook().activeSheet();
    const qsizetype steps = store->undoStack().size();
    const bool wasDirty = store->isDirty();
    store->setStatusText(QStringLiteral("Idle"));
    const QList<SelectOption> options = stageOptions();
    ASSERT_EQ(options.size(), 3);
    const GridMenu menu = headerMenu(stage);
    const GridMenuItem* configure = menu.item(QStringLiteral("Configure Select..."));
    ASSERT_NE(configure, nullptr);
    grid().performMenuItem(*configure);
    SelectFieldSetupView* setup = waitForPopover<SelectFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    settle();

    const QList<SelectOptionColorMenu*> menus = setup->findChildren<SelectOptionColorMenu*>();
    ASSERT_EQ(menus.size(), options.size());
    const QImage shown = setup->grab().toImage();
    for (qsizetype i = 0; i < options.size(); ++i) {
        const SelectOption& option = options.at(i);
        SCOPED_TRACE(option.label.toStdString());
        ASSERT_EQ(option.colorID, std::nullopt);
        EXPECT_EQ(menus.at(i)->effectiveColorID(), std::nullopt);
        EXPECT_EQ(menus.at(i)->accessibleDescription(), QStringLiteral("Automatic"));
        // The square's fill beside its chevron is the grid's chip colour of the option over
        // the popover's background.
        const QPoint inside = menus.at(i)->mapTo(setup, QPoint(4, SelectOptionColorMenu::side / 2));
        const QPoint beside = menus.at(i)->mapTo(setup, QPoint(-3, SelectOptionColorMenu::side / 2));
        const QColor chip = DesignTokens::selectOptionChipColor(std::nullopt, option.id, option.label).resolved();
        const QColor ground = shown.pixelColor(beside);
        const auto over
            = [&](int top, int bottom) { return int(std::lround(top * chip.alphaF() + bottom * (1 - chip.alphaF()))); };
        const QColor expected(
            over(chip.red(), ground.red()), over(chip.green(), ground.green()), over(chip.blue(), ground.blue()));
        const QColor painted = shown.pixelColor(inside);
        EXPECT_LE(std::abs(painted.red() - expected.red()) + std::abs(painted.green() - expected.green())
                + std::abs(painted.blue() - expected.blue()),
            9)
            << painted.name().toStdString() << " against " << expected.name().toStdString();
    }

    clickButton(setup->doneButton());
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(stageOptions(), options);
    EXPECT_EQ(store->workbook().activeSheet().fieldOptions().value(stage), before.fieldOptions().value(stage));
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(store->isDirty(), wasDirty);
    EXPECT_EQ(store->statusText(), QStringLiteral("Idle"));
}

TEST_F(SelectFieldSetupTest, ClosingWithoutDoneLeavesTheFieldAndANewSelectColumnOpensItsSetUp)
{
    showItems();
    const SpreadsheetSheet before = store->workbook().activeSheet();
    grid().showFieldSetup(stage, store->workbook().activeSheet().columnType(stage));
    SelectFieldSetupView* setup = waitForPopover<SelectFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    retype(setup->optionField(0), QStringLiteral("Someday"));
    clickButton(setup->addButton());
    // A press on the grid outside the popover closes it and writes nothing.
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, viewportPoint(cellCentre(6, name)));
    ASSERT_TRUE(popoverClosed());
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, viewportPoint(cellCentre(6, name)));
    EXPECT_EQ(store->workbook().activeSheet().fieldOptions().value(stage), before.fieldOptions().value(stage));

    grid().presentColumnCreation(fieldCount + 1, QRectF(0, 0, 64, 38));
    auto* creation = waitForPopover<ColumnCreationPopoverView>();
    ASSERT_NE(creation, nullptr);
    QTest::keyClicks(creation->nameField(), QStringLiteral("Priority"));
    creation->typePicker()->setCurrentIndex(int(creation->availableTypes().indexOf(SheetColumnType::singleSelect)));
    clickButton(creation->createButton());
    setup = waitForPopover<SelectFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->column(), fieldCount + 1);
    EXPECT_EQ(setup->nameField()->text(), QStringLiteral("Priority"));
    EXPECT_TRUE(setup->setup().options.isEmpty());
    clickButton(setup->addButton());
    EXPECT_EQ(setup->setup().options.first().label, QStringLiteral("Option 1"));
    EXPECT_EQ(setup->setup().options.first().colorID, SelectOptionColorID::yellow);
}

TEST_F(SelectFieldSetupTest, TheWorkspaceGridOpensTheWorkspacePickers)
{
    showProject(3);
    const SheetView& view = store->workbook().activeSheet().activeView();
    ZavovozViewRouter router(*store, store->workbook().activeSheet().id(), view.id, {});
    auto* host = router.findChild<SpreadsheetGridRepresentable*>();
    ASSERT_NE(host, nullptr);
    const std::shared_ptr<GridFieldPopovers>& popovers = host->grid().fieldPopovers();
    ASSERT_NE(popovers, nullptr);
    EXPECT_TRUE(popovers->offersFieldSetup(SheetColumnType::singleSelect));
    EXPECT_TRUE(popovers->offersFieldSetup(SheetColumnType::multiSelect));
}

} // namespace
} // namespace zavovoz::testing
