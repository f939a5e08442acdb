// The select option picker on a shown grid: opened with Return on a select cell, driven with
// the mouse and keys, and what reaches the store: created, recoloured, chosen, cleared and
// deleted options, chip order, Cancel.
#include "PickerFixture.h"

#include "DesignSystem/SheetButton.h"
#include "Model/ViewSortDirection.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/Pickers/SelectOptionChip.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"
#include "Workspace/Pickers/SelectOptionColors.h"
#include "Workspace/Pickers/SelectOptionPickerView.h"
#include "Workspace/Pickers/SelectOptionRows.h"

#include <QLineEdit>

namespace zavovoz::testing {
namespace {

class SelectOptionPickerTest : public PickerFixture {
protected:
    SelectOptionPickerView* openPicker(qint64 displayRow)
    {
        pressReturnOn(displayRow, stage);
        return waitForPopover<SelectOptionPickerView>();
    }
    static QStringList chipLabels(const SelectOptionPickerView& picker)
    {
        QStringList labels;
        // Chips of an earlier build have left the tree already.
        for (const SelectOptionChip* chip : picker.findChildren<SelectOptionChip*>())
            labels.append(chip->option().label);
        return labels;
    }
    static SelectOptionSelectableRow* row(const SelectOptionPickerView& picker, const QString& label)
    {
        for (SelectOptionSelectableRow* row : picker.list()->findChildren<SelectOptionSelectableRow*>()) {
            if (row->option().label == label)
                return row;
        }
        return nullptr;
    }
    std::optional<SelectOption> option(const QString& label) const
    {
        for (const SelectOption& option : stageOptions()) {
            if (option.label == label)
                return option;
        }
        return std::nullopt;
    }
};

TEST_F(SelectOptionPickerTest, AnOptionTypedRecolouredAndAddedIsWrittenIntoTheCellAtOnce)
{
    showItems();
    SelectOptionPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isMultiple());
    EXPECT_EQ(picker->title(), QStringLiteral("Stage"));
    ASSERT_EQ(picker->selectedIDs().size(), 1);
    EXPECT_EQ(picker->selectedOptions().first().label, QStringLiteral("To do"));

    QTest::keyClicks(picker->searchField(), QStringLiteral("Blocked"));
    auto* create = picker->list()->findChild<SelectOptionCreateRow*>();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->label(), QStringLiteral("Blocked"));
    // No option matches the search; the create row holds its text.
    EXPECT_TRUE(picker->list()->findChildren<SelectOptionSelectableRow*>().isEmpty());

    clickButton(create->colorMenu());
    ASSERT_TRUE(waitFor([&] { return create->colorMenu()->palette() != nullptr; }));
    SelectOptionColorPalettePopover* palette = create->colorMenu()->palette();
    EXPECT_EQ(palette->previewText(), QStringLiteral("Blocked"));
    ASSERT_EQ(palette->tiles().size(), 7);
    EXPECT_EQ(palette->tiles().first()->toolTip(), QStringLiteral("Yellow"));
    QAbstractButton* coral = palette->findChild<QAbstractButton*>(QStringLiteral("select-option-palette-coral"));
    clickButton(coral);
    ASSERT_TRUE(waitFor([&] { return !create->colorMenu()->isPalettePresented(); }));
    EXPECT_EQ(picker->newOptionColorID(), SelectOptionColorID::coral);

    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, stage), QStringLiteral("Blocked"));
    const std::optional<SelectOption> blocked = option(QStringLiteral("Blocked"));
    ASSERT_TRUE(blocked.has_value());
    EXPECT_EQ(blocked->colorID, SelectOptionColorID::coral);
    EXPECT_EQ(stageOptions().size(), 4);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated select"));
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Update Select"));
}

TEST_F(SelectOptionPickerTest, ThePickerOpensCentredBelowItsCellAlsoOnTheLastColumnOfANarrowTable)
{
    showItems();
    // Stage becomes the last column shown, in a window wider than the table.
    store->views().toggleColumnVisibility(notes);
    window()->resize(1600, 760);
    settle();
    ASSERT_LT(grid().contentSize().width(), grid().viewport()->width());
    SelectOptionPickerView* picker = openPicker(2);
    ASSERT_NE(picker, nullptr);
    QWidget* popover = grid().popovers().popover();
    const QRectF cell = grid().cellAnchorRect(3, stage);
    const QPoint cellTop = grid().viewport()->mapTo(window(), grid().viewportPoint(cell.topLeft()).toPoint());
    const QRect shown(cellTop, cell.size().toSize());
    EXPECT_NEAR(popover->geometry().center().x(), shown.center().x(), 1);
    EXPECT_GT(popover->geometry().top(), shown.bottom());
}

TEST_F(SelectOptionPickerTest, ReturnCreatesOnlyANewLabelAndASingleClickChoosesAndCloses)
{
    showItems();
    SelectOptionPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    // An existing label in other case and accents offers nothing to create.
    QTest::keyClicks(picker->searchField(), QStringLiteral("  DÖNE "));
    EXPECT_FALSE(picker->canCreateOption());
    EXPECT_FALSE(picker->showsEmptyRow());
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_NE(shownPopover<SelectOptionPickerView>(), nullptr);
    picker->setSearchText(QStringLiteral("a,b"));
    EXPECT_EQ(picker->newOptionLabel(), QStringLiteral("a b"));
    picker->setSearchText(QStringLiteral("  "));
    EXPECT_TRUE(picker->showsEmptyRow());
    EXPECT_EQ(picker->filteredOptions().size(), 3);

    clickButton(row(*picker, QStringLiteral("In progress")));
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, stage), QStringLiteral("In progress"));

    // "No selection" clears the cell.
    picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    clickButton(picker->list()->findChild<SelectOptionEmptyRow*>());
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, stage), QString());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared select"));
}

TEST_F(SelectOptionPickerTest, AMultipleSelectKeepsItsChipOrderCancelsWithoutWritingAndAppliesTheChips)
{
    showItems();
    store->views().changeColumnType(SheetColumnType::multiSelect, stage);
    store->editing().setCellValue(QStringLiteral("Done, To do"), ViewCell(2, stage));
    settle();
    const QString before = storedText(3, stage);

    SelectOptionPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isMultiple());
    EXPECT_EQ(chipLabels(*picker), (QStringList { "Done", "To do" }));
    clickButton(row(*picker, QStringLiteral("In progress")));
    EXPECT_EQ(chipLabels(*picker), (QStringList { "Done", "To do", "In progress" }));
    clickButton(picker->cancelButton());
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, stage), QStringLiteral("Done, To do"));
    EXPECT_EQ(stageOptions().size(), 3);

    picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->searchField(), QStringLiteral("Urgent"));
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    // The new option joins the chips; the picker stays open with an empty search.
    EXPECT_EQ(shownPopover<SelectOptionPickerView>(), picker);
    EXPECT_TRUE(picker->searchText().isEmpty());
    EXPECT_EQ(chipLabels(*picker), (QStringList { "Done", "To do", "Urgent" }));
    for (SelectOptionChip* chip : picker->findChildren<SelectOptionChip*>()) {
        if (chip->option().label == QStringLiteral("Done")) {
            EXPECT_EQ(chip->toolTip(), QStringLiteral("Remove Done"));
            clickButton(chip);
            break;
        }
    }
    EXPECT_EQ(chipLabels(*picker), (QStringList { "To do", "Urgent" }));
    clickButton(picker->primaryButton());
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, stage), QStringLiteral("To do, Urgent"));
    // The fourth option takes the fourth automatic colour.
    EXPECT_EQ(option(QStringLiteral("Urgent"))->colorID, SelectOptionColorID::green);
    EXPECT_EQ(storedText(3, stage), before);
}

TEST_F(SelectOptionPickerTest, EditingColoursEveryOptionAndADeletedOptionLeavesTheSelectionAndTheColumn)
{
    showItems();
    SelectOptionPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    clickButton(picker->editOptionsButton());
    EXPECT_TRUE(picker->isEditingOptions());
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(picker->primaryButton()->isVisible());
    EXPECT_EQ(picker->list()->findChild<SelectOptionEmptyRow*>(), nullptr);
    QList<SelectOptionColorID> colours;
    for (const SelectOption& option : picker->options())
        colours.append(option.colorID.value_or(SelectOptionColorID::gray));
    EXPECT_EQ(colours,
        (QList<SelectOptionColorID> {
            SelectOptionColorID::yellow, SelectOptionColorID::peach, SelectOptionColorID::blue }));

    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : picker->list()->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Delete To do"))
            remove = button;
    }
    clickButton(remove);
    EXPECT_TRUE(picker->selectedIDs().isEmpty());
    clickButton(picker->primaryButton());
    ASSERT_TRUE(popoverClosed());

    EXPECT_EQ(stageOptions().size(), 2);
    EXPECT_EQ(option(QStringLiteral("In progress"))->colorID, SelectOptionColorID::peach);
    EXPECT_EQ(option(QStringLiteral("Done"))->colorID, SelectOptionColorID::blue);
    // Every cell of the deleted option loses it; the others keep theirs.
    EXPECT_EQ(storedText(2, stage), QString());
    EXPECT_EQ(storedText(5, stage), QString());
    EXPECT_EQ(storedText(3, stage), QStringLiteral("In progress"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared select"));
}

TEST_F(SelectOptionPickerTest, ASortedViewWritesTheRecordTheGridShowsAndKeepsItSelected)
{
    showItems();
    store->views().sortByColumn(name, ViewSortDirection::descending);
    // Sorted by name downwards, the first row shows Item 8, the table's row 9, once the page
    // read in that order has arrived.
    ASSERT_TRUE(waitFor([&] { return store->gridData().displayValue(ViewCell(2, name)) == cellText(7, name); }));
    settle();
    SelectOptionPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedOptions().first().label, cellText(7, stage));
    clickButton(row(*picker, QStringLiteral("Done")));
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(9, stage), QStringLiteral("Done"));
    EXPECT_EQ(storedText(2, stage), cellText(0, stage));
    EXPECT_EQ(store->selectedCell(), ViewCell(2, stage));
}

TEST(SelectOptionColorsTest, PositionsColourOptionsAndThePaletteCutsItsPreview)
{
    EXPECT_EQ(selectOptionAutoColor(6), SelectOptionColorID::gray);
    EXPECT_EQ(selectOptionAutoColor(7), SelectOptionColorID::yellow);
    const QList<SelectOption> coloured
        = assigningAutomaticColors({ SelectOption(QUuid::createUuid(), "A", SelectOptionColorID::blue),
            SelectOption(QUuid::createUuid(), "B"), SelectOption(QUuid::createUuid(), "C") });
    EXPECT_EQ(coloured.at(0).colorID, SelectOptionColorID::blue);
    EXPECT_EQ(coloured.at(1).colorID, SelectOptionColorID::peach);
    EXPECT_EQ(coloured.at(2).colorID, SelectOptionColorID::blue);
    EXPECT_EQ(selectOptionPreviewText(QStringLiteral("   ")), QStringLiteral("Option"));
    EXPECT_EQ(selectOptionPreviewText(QStringLiteral("Twenty characters!!")), QStringLiteral("Twenty chara"));
    EXPECT_EQ(selectOptionColorName(SelectOptionColorID::plum), QStringLiteral("Plum"));

    // No colour and no fallback: automatic, and no tile is marked.
    SelectOptionColorMenu automatic(std::nullopt, QUuid::createUuid(), std::nullopt, QStringLiteral("Red"));
    EXPECT_EQ(automatic.accessibleDescription(), QStringLiteral("Automatic"));
    SelectOptionColorMenu fallback(
        std::nullopt, QUuid::createUuid(), SelectOptionColorID::green, QStringLiteral("Red"));
    EXPECT_EQ(fallback.accessibleDescription(), QStringLiteral("Green"));
    EXPECT_EQ(fallback.effectiveColorID(), SelectOptionColorID::green);

    // The rounded square is the click shape: a click in its cut corner opens nothing.
    QTest::mouseClick(&fallback, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(fallback.isPalettePresented());
    QTest::mouseClick(&fallback, Qt::LeftButton, {}, QPoint(SelectOptionColorMenu::side / 2, 1));
    EXPECT_TRUE(fallback.isPalettePresented());
    fallback.closePalette();
}

} // namespace
} // namespace zavovoz::testing
