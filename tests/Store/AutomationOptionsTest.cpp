// The automation editors' lists and validations on a real project file: field names and the
// kinds each list keeps, link fields by their target, the webhook rule of local projects, and
// which drafts are answered from the cache, which the next edit empties.
#include "StoreFixture.h"

#include "Automation/AutomationEngine.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Editing/CellEditing.h"

namespace zavovoz::testing {
namespace {

// Builds two tables that link to each other, so each can be asked for link fields to the other.
// Columns count from 1 in the order listed: Notes is 2, Link is 3, and the unnamed one is 4, which
// is where the name "Field 4" comes from.
class AutomationOptions : public StoreFixture {
protected:
    // Items: " Title\n", Notes, Link (to Other), an unnamed updated-at field, Press (button), Created;
    // Other: Name, and a link back to Items.
    void SetUp() override
    {
        StoreFixture::SetUp();
        other = typedTable(QStringLiteral("Other"),
            { { QStringLiteral("Name"), SheetColumnType::text },
                { QStringLiteral("Back"), SheetColumnType::linkedRecord } });
        other.ensureStableIdentifiers();
        items = typedTable(QStringLiteral("Items"),
            { { QStringLiteral(" Title\n"), SheetColumnType::text }, { QStringLiteral("Notes"), SheetColumnType::text },
                { QStringLiteral("Link"), SheetColumnType::linkedRecord }, { QString(), SheetColumnType::updatedAt },
                { QStringLiteral("Press"), SheetColumnType::button },
                { QStringLiteral("Created"), SheetColumnType::createdAt } });
        items.mutableColumnTypes().remove(2); // no stored type: text
        items.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("First")));
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(other.id(), std::nullopt, false, std::nullopt);
        items.mutableFieldOptions().insert(3, link);
        // Identifiers are settled before the workbook takes its copy of the sheets, because the
        // tests compare items.fieldID(3) from this copy with the id the store returns.
        items.ensureStableIdentifiers();
        FieldOptions back;
        back.linkedRecord = LinkedRecordFieldOptions(items.id(), std::nullopt, false, std::nullopt);
        other.mutableFieldOptions().insert(2, back);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { items, other }, 0, {}, {}));
        openLoaded(projectID);
    }

    // Keeps the order of the options, so comparing with a list of names checks the order of the
    // fields as well as which ones are there.
    static QStringList names(const QList<LinkedRecordFieldOption>& options)
    {
        QStringList out;
        for (const LinkedRecordFieldOption& option : options)
            out.append(option.name);
        return out;
    }

    StoreAutomationOptions& options() { return store->automationOptions(); }

    SpreadsheetSheet items;
    SpreadsheetSheet other;
    QUuid projectID;
};

TEST_F(AutomationOptions, EachListKeepsItsKindsOfFieldsUnderTheirDisplayNames)
{
    // The stored name " Title\n" is shown trimmed, and the empty name of the fourth column becomes
    // "Field 4".
    const QStringList all { "Title", "Notes", "Link", "Field 4", "Press", "Created" };
    EXPECT_EQ(names(options().automationTriggerFieldOptions(items.id())), all);
    EXPECT_EQ(names(options().automationTemplateFieldOptions(items.id())), all);
    // Link, the two time fields and the button drop out. Notes stays although its type was
    // removed, since a column without a stored type counts as text; the type check below shows the
    // same.
    EXPECT_EQ(names(options().automationEditableFieldOptions(items.id())), QStringList({ "Title", "Notes" }));
    EXPECT_EQ(names(options().automationButtonFieldOptions(items.id())), QStringList({ "Press" }));
    EXPECT_EQ(options().automationTriggerFieldOptions(items.id()).at(1).type, SheetColumnType::text);
    EXPECT_EQ(options().automationTriggerFieldOptions(items.id()).at(2).id, *items.fieldID(3));
    // An unknown table and no table at all both give an empty list.
    EXPECT_TRUE(options().automationTriggerFieldOptions(QUuid::createUuid()).isEmpty());
    EXPECT_TRUE(options().automationTriggerFieldOptions(std::nullopt).isEmpty());

    EXPECT_EQ(names(options().automationTargetRecordLinkFieldOptions(items.id(), other.id())), QStringList({ "Link" }));
    // The link field must point at the table asked for: Items has one link, to Other, so asking
    // for links from Items to itself finds nothing.
    EXPECT_TRUE(options().automationTargetRecordLinkFieldOptions(items.id(), items.id()).isEmpty());
    EXPECT_TRUE(options().automationTargetRecordLinkFieldOptions(items.id(), std::nullopt).isEmpty());
    EXPECT_EQ(names(options().automationTargetRecordLinkFieldOptions(other.id(), items.id())), QStringList({ "Back" }));

    const QList<LinkedRecordTableOption> tables = options().automationTableOptions();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables.at(1).id, other.id());
    EXPECT_EQ(tables.at(1).name, "Other");
}

TEST_F(AutomationOptions, ValidationsComeFromTheCacheOnlyForWhatTheKeyDoesNotCover)
{
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Notify");
    automation.trigger.kind = AutomationTriggerKind::recordCreated;
    automation.trigger.tableID = items.id();
    automation.trigger.isSelected = true;
    AutomationAction step = StoreAutomationEditing::blankStep();
    step.kind = AutomationActionKind::showNotification;
    step.valueTemplate = QStringLiteral("New");
    step.isSelected = true;
    // The step is stored both in the list and in the single action field, and the two are kept
    // equal here and in the broken draft below.
    automation.actions = { step };
    automation.action = step;
    const std::optional<QUuid> made = store->automationEditing().addZadAutomation(automation);
    ASSERT_TRUE(made);
    // Read back from the workbook, so the drafts below start from the automation as the store
    // holds it.
    const Automation storedAutomation = store->workbook().automations().constFirst();

    EXPECT_TRUE(options().automationValidation(storedAutomation).isRunnable);
    EXPECT_EQ(options().cachedValidationCount(), 1);

    // Name, enabled flag and the target table of a notification have no bearing on the result, so
    // this draft shares the entry of the stored automation and the count stays at 1.
    Automation renamed = storedAutomation;
    renamed.name = QStringLiteral("Other name");
    renamed.isEnabled = true;
    renamed.actions[0].targetTableID = other.id(); // a notification writes no table
    EXPECT_TRUE(options().automationValidation(renamed).isRunnable);
    EXPECT_EQ(options().cachedValidationCount(), 1);

    Automation broken = storedAutomation;
    // An emptied message does change the result, so this draft must not be answered with the
    // cached runnable one.
    broken.actions[0].valueTemplate.clear();
    broken.action = broken.actions[0];
    const AutomationValidation refused = options().automationValidation(broken);
    EXPECT_FALSE(refused.isRunnable);
    EXPECT_EQ(refused.message, "Enter a notification message");
    // The second form takes a step beside the automation and judges that step: the stored
    // automation is runnable by itself, yet the message is the one for the empty text.
    EXPECT_EQ(options().automationValidation(storedAutomation, broken.actions[0]).message, refused.message);

    Automation webhook = storedAutomation;
    // Changing the trigger kind alone is enough for a refusal, as this project is a local one; the
    // step is still valid.
    webhook.trigger.kind = AutomationTriggerKind::webhookReceived;
    EXPECT_EQ(options().automationValidation(webhook).message, "Move this project to Cloud to use webhooks");
    // Still the one entry after the refused drafts: none of them added another.
    EXPECT_EQ(options().cachedValidationCount(), 1);

    // Column 2 is Notes, which held "First", so the edit really changes the project. The call
    // after it then empties the cache, and the next validation fills it again with one entry.
    store->editing().setCellValue(QStringLiteral("Changed"), ViewCell(2, 2));
    options().invalidateAutomationOptionCachesIfNeeded();
    EXPECT_EQ(options().cachedValidationCount(), 0);
    EXPECT_TRUE(options().automationValidation(storedAutomation).isRunnable);
    EXPECT_EQ(options().cachedValidationCount(), 1);
}

} // namespace
} // namespace zavovoz::testing
