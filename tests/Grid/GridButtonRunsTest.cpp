// A button column on the shown grid: a click on a record's button runs the automation of that
// button on that record, and the header menu's "Submit All Buttons in This Column..." asks
// first with the count of visible records, then presses them all; it is disabled where the
// project may not be edited.
#include "GridKeysFixture.h"

#include "Model/ButtonFieldSetup.h"
#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Views/StoreViews.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

class GridButtonRunsTest : public GridKeysFixture {
protected:
    // `records` records whose Notes field is a button that writes "pressed" into Name.
    void showWithButton(qint64 records)
    {
        show(records);
        ButtonFieldSetup setup = store->views().defaultButtonFieldSetup(notes, ButtonFieldAction::sendSMS);
        setup.label = QStringLiteral("Go");
        store->views().applyButtonFieldSetup(setup);
        const SpreadsheetSheet table = store->workbook().activeSheet();
        AutomationAction step = StoreAutomationEditing::blankStep();
        step.isSelected = true;
        step.targetFieldID = table.fieldID(name);
        step.valueTemplate = QStringLiteral("pressed");
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("Press");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::buttonClick;
        automation.trigger.tableID = table.id();
        automation.trigger.fieldID = table.fieldID(notes);
        automation.trigger.isSelected = true;
        automation.actions = { step };
        automation.action = step;
        Workbook workbook = store->workbook();
        workbook.setAutomations({ automation });
        storeContext(*store).setWorkbook(workbook);
        settle();
    }
};

TEST_F(GridButtonRunsTest, AClickOnAButtonRunsItsAutomationOnThatRecord)
{
    showWithButton(3);
    click(cellCentre(2, notes)); // display row 2 is the second record, row 3
    EXPECT_TRUE(waitFor([&] { return storedText(3, name) == QStringLiteral("pressed"); }));
    EXPECT_EQ(storedText(2, name), cellText(0, name));
    EXPECT_EQ(storedText(4, name), cellText(2, name));
}

TEST_F(GridButtonRunsTest, SubmittingAllButtonsAsksWithTheCountThenPressesEach)
{
    showWithButton(3);
    GridMenu menu = grid().contextMenu(headerCentre(notes));
    settle();
    const GridMenuItem* submit = menu.item(QStringLiteral("Submit All Buttons in This Column..."));
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->isEnabled);
    EXPECT_EQ(submit->symbolName, QStringLiteral("paperplane"));

    presenter->answer = false;
    grid().performMenuItem(*submit);
    ASSERT_EQ(presenter->asked.size(), 1);
    EXPECT_EQ(presenter->asked.first(),
        (GridConfirmation { QStringLiteral("Submit all buttons in Notes?"),
            QStringLiteral("This runs the button automation for 3 visible records."), QStringLiteral("Submit All") }));
    EXPECT_EQ(storedText(2, name), cellText(0, name));

    presenter->answer = true;
    grid().performMenuItem(*submit);
    EXPECT_TRUE(waitFor([&] {
        return storedText(2, name) == QStringLiteral("pressed") && storedText(4, name) == QStringLiteral("pressed");
    }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Submitted 3 buttons"));

    ZavovozCloudActiveProject readOnly;
    readOnly.id = QUuid::createUuid();
    readOnly.canEdit = false;
    store->cloudSession().setActiveZavovozCloudProject(readOnly);
    menu = grid().contextMenu(headerCentre(notes));
    settle();
    ASSERT_NE(menu.item(QStringLiteral("Submit All Buttons in This Column...")), nullptr);
    EXPECT_FALSE(menu.item(QStringLiteral("Submit All Buttons in This Column..."))->isEnabled);
}

} // namespace
} // namespace zavovoz::testing
