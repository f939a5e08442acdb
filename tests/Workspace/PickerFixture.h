#pragma once
// A shown grid (the grid fixture's "Items" table: Name, Amount, Due (date), Done, Stage (single
// select over To do, In progress, Done), Notes) whose pickers and field set-ups are the
// workspace's, opened and driven the way a user's mouse and keys would.

#include "GridPointerFixture.h"

#include "Grid/GridPopover.h"
#include "Model/SelectCellText.h"
#include "Model/Workbook.h"
#include "Store/Undo/UndoManager.h"
#include "Workspace/Pickers/GridFieldPopoverViews.h"

#include <QAbstractButton>
#include <QTest>

namespace zavovoz::testing {

class PickerFixture : public GridPointerFixture {
protected:
    void SetUp() override
    {
        GridPointerFixture::SetUp();
        store->setNativeUndoManager(&undoManager);
    }
    void showItems(qint64 records = 8)
    {
        showProject(records);
        grid().setFieldPopovers(std::make_shared<GridFieldPopoverViews>());
    }
    // The view the grid's popover shows, when it is of that kind and still open.
    template <typename View> View* shownPopover() const
    {
        auto* popover = qobject_cast<GridPopover*>(grid().popovers().popover());
        if (!popover || !popover->isVisible())
            return nullptr;
        return qobject_cast<View*>(popover->content());
    }
    template <typename View> View* waitForPopover()
    {
        View* view = nullptr;
        waitFor([&] { return (view = shownPopover<View>()) != nullptr; }, 5000);
        return view;
    }
    bool popoverClosed()
    {
        return waitFor([&] {
            auto* popover = grid().popovers().popover();
            return !popover || !popover->isVisible();
        });
    }
    // Selects the cell (display position) and opens what Return opens for it.
    void pressReturnOn(qint64 displayRow, qint64 displayColumn)
    {
        click(cellCentre(displayRow, displayColumn));
        QTest::keyClick(&grid(), Qt::Key_Return);
    }
    static void clickButton(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    UndoManager undoManager;

    QList<SelectOption> stageOptions() const
    {
        return SelectCellText::storedOptions(store->workbook().activeSheet(), stage);
    }
};

} // namespace zavovoz::testing
