// The Project Tracker as the producer creates it in a library, and as the library gives it back
// after being opened again.

#include "TemplateChecks.h"

#include "Support/UuidText.h"
#include "Templates/BuiltInProjectTemplates.h"
#include "Templates/ProjectTrackerTemplate.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace projectTrackerTemplate {
namespace {

using Type = SheetColumnType;

// Expected tables are matched by position, so the list below also fixes their order. Option keys
// are field positions from 1: 4 is Role in People and Status in Tasks.
void expectTablesAndViews(const Workbook& workbook)
{
    EXPECT_EQ(workbook.name(), "Project Tracker");
    EXPECT_EQ(workbook.activeSheetIndex(), 0);
    const QList<ExpectedTable> expected {
        { "Getting started",
            { { "Name", Type::text }, { "Description", Type::text }, { "Section", Type::singleSelect },
                { "ID", Type::number } },
            2, { { 3, { "Work", "Management" } } } },
        { "People",
            { { "Name", Type::text }, { "Availability", Type::number }, { "Type", Type::singleSelect },
                { "Role", Type::singleSelect }, { "Tasks", Type::linkedRecord }, { "Bio", Type::text },
                { "Slack DM URL", Type::text } },
            4, { { 3, { "Full time", "Contractor" } }, { 4, { "Engineering", "Design", "Product", "Research" } } } },
        { "Projects",
            { { "Project", Type::text }, { "Tasks", Type::linkedRecord }, { "Start date", Type::date },
                { "End date", Type::date }, { "Total tasks", Type::number }, { "No. assigned tasks", Type::number },
                { "No. done tasks", Type::number }, { "% of tasks staffed", Type::formula },
                { "% Done", Type::formula }, { "Duration (days)", Type::formula },
                { "Duration (days with unit)", Type::formula } },
            3, {} },
        { "Tasks",
            { { "Task", Type::text }, { "Assignee", Type::linkedRecord }, { "Project", Type::linkedRecord },
                { "Status", Type::singleSelect }, { "Start", Type::date }, { "Deadline", Type::date },
                { "Duration", Type::number }, { "Daily time required", Type::number }, { "Availability", Type::lookup },
                { "Description", Type::text }, { "Range", Type::formula }, { "Is Overdue", Type::formula },
                { "Is Complete", Type::formula }, { "Order", Type::number }, { "Predecessors", Type::linkedRecord },
                { "Successors", Type::linkedRecord }, { "Next action", Type::text }, { "Create handoff", Type::button },
                { "Suggest next action", Type::button } },
            8, { { 4, { "To do", "In progress", "Done" } } } },
    };
    // Has to stop here on a mismatch, because the loop indexes the sheets with the size of the
    // expected list. An ASSERT leaves just this function, so the caller still goes on to its other
    // checks.
    ASSERT_EQ(workbook.sheets().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const SpreadsheetSheet& table = workbook.sheets()[i];
        expectTableShape(table, expected[i]);
        // Guards the views()[0] reads that follow. One view per table means that the default view
        // and the active view are the same, which the identifier comparison confirms.
        ASSERT_EQ(table.views().size(), 1);
        EXPECT_EQ(table.views()[0].name, "All");
        EXPECT_EQ(table.views()[0].type, SheetViewType::grid);
        EXPECT_TRUE(table.views()[0].isDefault);
        EXPECT_EQ(table.activeViewID(), table.views()[0].id);
    }

    // No cell holds a formula: the formula fields carry plain texts.
    const SpreadsheetSheet& projects = tableNamed(workbook, "Projects");
    // Row 3 is the second project and column 9 is "% Done". The percentage is kept as finished
    // text, so it does not follow a change to the task statuses.
    EXPECT_EQ(projects.cells().value(CellAddress(3, 9)).rawValue, "50%");
    EXPECT_EQ(projects.cells().value(CellAddress(3, 9)).type, CellType::text);
    // Column 10 is "Duration (days)", also a formula field, but its cell is a number. The cell
    // type has to be looked up for each column and cannot be inferred from the field type.
    EXPECT_EQ(projects.cells().value(CellAddress(2, 10)).type, CellType::number);
    // Column 11 is Range, and row 2 is the first task. The text repeats dates held elsewhere in
    // the record, so the two have to be edited together in the template.
    EXPECT_EQ(tableNamed(workbook, "Tasks").cells().value(CellAddress(2, 11)).rawValue, "06-03 -> 06-05");
}

// Compares identifiers directly, unlike a check by name: the expected ones are read from the same
// workbook, so they are right for whichever creation is passed in.
void expectFieldSettings(const Workbook& workbook)
{
    const SpreadsheetSheet& people = tableNamed(workbook, "People");
    const SpreadsheetSheet& projects = tableNamed(workbook, "Projects");
    const SpreadsheetSheet& tasks = tableNamed(workbook, "Tasks");
    // One end of a link. The column and inverse members are field positions from 1, in the table
    // and in the target, and are turned into identifiers when compared.
    struct Link {
        const SpreadsheetSheet* table;
        qint64 column;
        const SpreadsheetSheet* target;
        qint64 inverse;
        bool several;
    };
    // Six rows form three pairs with the positions swapped: People 5 and Tasks 2, Projects 2 and
    // Tasks 3, Tasks 15 and Tasks 16. The last pair links Tasks to itself, so Predecessors and
    // Successors mirror each other within one table. Adding a field before any of these shifts the
    // numbers on both rows of its pair.
    for (const Link& link : { Link { &people, 5, &tasks, 2, true }, Link { &projects, 2, &tasks, 3, true },
             Link { &tasks, 2, &people, 5, false }, Link { &tasks, 3, &projects, 2, false },
             Link { &tasks, 15, &tasks, 16, true }, Link { &tasks, 16, &tasks, 15, true } }) {
        // Adds the field name to a failure message, as the checks in the loop share the same
        // source lines.
        SCOPED_TRACE(link.table->fieldName(link.column).toStdString());
        const std::optional<LinkedRecordFieldOptions> options
            = link.table->fieldOptions().value(link.column).linkedRecord;
        // A field without link settings gives an empty optional, which must not be dereferenced.
        // Failing here also skips the remaining rows and the lookup and button checks.
        ASSERT_TRUE(options);
        EXPECT_EQ(options->targetTableID, link.target->id());
        EXPECT_EQ(options->inverseFieldID, link.target->fieldID(link.inverse));
        EXPECT_EQ(options->allowsMultiple, link.several);
        // The display field is the first field of the target, so a linked task shows its Task text
        // and a linked person the Name.
        EXPECT_EQ(options->displayFieldID, link.target->fieldID(1));
    }
    // The lookup goes through the link in Tasks field 2, Assignee, and reads People field 2,
    // Availability. Both parts are needed: the first picks the person, the second picks the value.
    EXPECT_EQ(tasks.fieldOptions().value(9).lookup, LookupFieldOptions(tasks.fieldID(2), people.fieldID(2)));
    // Apart from the action and the label, the button's settings are empty. What a click does is
    // described by the automation whose trigger names this field, number 18.
    EXPECT_EQ(tasks.fieldOptions().value(18).button,
        ButtonFieldOptions(ButtonFieldAction::sendSMS, "Handoff", std::nullopt, {}, {}, {}));
    EXPECT_EQ(tasks.fieldOptions().value(19).button,
        ButtonFieldOptions(ButtonFieldAction::sendSMS, "Suggest", std::nullopt, {}, {}, {}));
}

void expectTrackerAutomations(const Workbook& workbook)
{
    // Compares the outline first: name, enabled state, trigger kind, table and kinds of action.
    // The details are then checked by index, so this order is also the one used below.
    expectAutomations(workbook,
        {
            { "Create task handoff", true, AutomationTriggerKind::buttonClick, "Tasks",
                { AutomationActionKind::createRecord } },
            { "Summarize next action", true, AutomationTriggerKind::buttonClick, "Tasks",
                { AutomationActionKind::useAI, AutomationActionKind::updateField } },
            { "Flag overdue tasks", false, AutomationTriggerKind::recordMatchesConditions, "Tasks",
                { AutomationActionKind::showNotification } },
        });
    // Protects the fixed indexes 0, 1 and 2.
    ASSERT_EQ(workbook.automations().size(), 3);
    const SpreadsheetSheet& tasks = tableNamed(workbook, "Tasks");
    const Automation& handoff = workbook.automations()[0];
    EXPECT_EQ(handoff.trigger.fieldID, tasks.fieldID(18));
    ASSERT_EQ(handoff.actions.size(), 1);
    EXPECT_EQ(handoff.actions[0].targetTableID, tasks.id());
    // Reduces each mapping to its target field and template, so the whole ordered list can be
    // compared at once.
    QList<std::pair<std::optional<QUuid>, QString>> mappings;
    for (const AutomationCreateRecordFieldMapping& mapping : handoff.actions[0].createRecordMappings)
        mappings.append({ mapping.targetFieldID, mapping.valueTemplate });
    // The handoff adds a task to the same table. From "Build signup flow" it makes "Follow up:
    // Build signup flow", set to "To do" with the same deadline, and a description that quotes the
    // original one. "To do" has to remain a label of the Status options.
    const QList<std::pair<std::optional<QUuid>, QString>> expectedMappings {
        { tasks.fieldID(1), "Follow up: " + fieldToken(tasks, 1) },
        { tasks.fieldID(4), "To do" },
        { tasks.fieldID(6), fieldToken(tasks, 6) },
        { tasks.fieldID(10), "Handoff from " + fieldToken(tasks, 1) + ": " + fieldToken(tasks, 10) },
    };
    EXPECT_EQ(mappings, expectedMappings);

    const Automation& summarize = workbook.automations()[1];
    EXPECT_EQ(summarize.trigger.fieldID, tasks.fieldID(19));
    ASSERT_EQ(summarize.actions.size(), 2);
    // The prompt is assembled from the tokens of fields 1, 2, 3, 4, 6, 10 and 15, because a stored
    // token depends on the field's identifier in this particular project.
    EXPECT_EQ(summarize.actions[0].valueTemplate,
        "Turn this task into one clear next action for the assignee.\n\nTask: " + fieldToken(tasks, 1)
            + "\nAssignee: " + fieldToken(tasks, 2) + "\nProject: " + fieldToken(tasks, 3)
            + "\nStatus: " + fieldToken(tasks, 4) + "\nDeadline: " + fieldToken(tasks, 6)
            + "\nDescription: " + fieldToken(tasks, 10) + "\nPredecessors: " + fieldToken(tasks, 15));
    // The AI step has no target of its own; its answer reaches the record through the second
    // action, which writes field 17, Next action.
    EXPECT_FALSE(summarize.actions[0].targetTableID || summarize.actions[0].targetFieldID);
    EXPECT_EQ(summarize.actions[1].targetFieldID, tasks.fieldID(17));
    // The token contains the identifier of the first action, so it is built from the loaded
    // automation. A token left over from another creation would point to no step here.
    EXPECT_EQ(
        summarize.actions[1].valueTemplate, "{{action:" + UuidText::format(summarize.actions[0].id) + ":response}}");

    const Automation& overdue = workbook.automations()[2];
    EXPECT_FALSE(overdue.trigger.fieldID);
    // A record condition replaces the trigger field. {{today}} is stored as a token and not as a
    // date, so the template does not age. With lessThan, a task due yesterday matches and one due
    // today does not.
    expectConditions(overdue,
        { { tasks.fieldID(4), ViewFilterOperation::notEquals, "Done" },
            { tasks.fieldID(6), ViewFilterOperation::lessThan, "{{today}}" } });
    EXPECT_EQ(overdue.actions[0].valueTemplate,
        "Task needs attention: " + fieldToken(tasks, 1) + " was due " + fieldToken(tasks, 6) + ".");
}

void expectLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // Used on the ten inverse rows, whose lists the repository fills: which tasks they hold
    // matters, their sequence does not.
    const LinkOrder any = LinkOrder::anyOrder;
    // Each row gives table, record, field position, target table and linked names. The rows can be
    // checked against each other: Design landing page has Define launch scope as predecessor and
    // Build signup flow as successor. Empty lists are stated too, for the first task of that chain
    // has no predecessor and QA launch checklist has no successor. The People lists and the
    // Projects lists each add up to the eight tasks.
    expectLinkLists(repository, projectID, workbook,
        {
            { "Tasks", "Build signup flow", 2, "People", { "Teo Lindqvist" } },
            { "Tasks", "Synthesize insights", 3, "Projects", { "Customer research" } },
            { "Tasks", "Design landing page", 15, "Tasks", { "Define launch scope" } },
            { "Tasks", "Define launch scope", 15, "Tasks", {} },
            // Filled by the repository as the inverse side.
            { "People", "Juno Castell", 5, "Tasks", { "Define launch scope", "Plan beta milestones" }, any },
            { "People", "Teo Lindqvist", 5, "Tasks", { "Build signup flow", "Implement onboarding" }, any },
            { "People", "Rosa Quill", 5, "Tasks", { "Design landing page", "Synthesize insights" }, any },
            { "People", "Leo Grant", 5, "Tasks", { "QA launch checklist", "Interview customers" }, any },
            { "Projects", "Website launch", 2, "Tasks",
                { "Define launch scope", "Design landing page", "Build signup flow", "QA launch checklist" }, any },
            { "Projects", "Mobile beta", 2, "Tasks", { "Plan beta milestones", "Implement onboarding" }, any },
            { "Projects", "Customer research", 2, "Tasks", { "Interview customers", "Synthesize insights" }, any },
            { "Tasks", "Design landing page", 16, "Tasks", { "Build signup flow" }, any },
            { "Tasks", "Interview customers", 16, "Tasks", { "Synthesize insights" }, any },
            { "Tasks", "QA launch checklist", 16, "Tasks", {}, any },
        });
    // The loaded project shows the links and the lookup through them.
    const SpreadsheetSheet& tasks = tableNamed(workbook, "Tasks");
    // The row is found through the record's name, so reordering the tasks does not disturb this
    // check; the record has to exist, because the result is dereferenced.
    const qint64 build = *tasks.rowForRecordID(recordNamed(tasks, "Build signup flow"));
    EXPECT_EQ(tasks.displayValue(build, 2), "Teo Lindqvist");
    // Follows the lookup to its end: field 2 leads to Teo Lindqvist, whose Availability is shown
    // as the text "80".
    EXPECT_EQ(tasks.displayValue(build, 9), "80");
}

// This template has a creation method of its own, so no SeededProjectTemplate value is passed.
QUuid create(const ProjectRepository& repository)
{
    return BuiltInProjectTemplates().createProjectTrackerProject(repository);
}

TEST(ProjectTrackerTemplate, TheCreatedProjectHoldsItsTablesViewsLinksAndAutomationsAlsoAfterReopening)
{
    // The same callback is used for the created project and the reopened one. An ASSERT that fails
    // in one helper ends that helper alone, so one run can report faults in tables, settings,
    // automations and links together.
    expectCreatedAndReopened(create, "Project Tracker",
        [](const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook) {
            expectTablesAndViews(workbook);
            expectFieldSettings(workbook);
            expectTrackerAutomations(workbook);
            expectLinks(repository, projectID, workbook);
        });
}

TEST(ProjectTrackerTemplate, TwoBuildsShareNoIdentifierButAllTheirContent)
{
    // The static function is passed as it is, since it already matches the callback for a build.
    expectFreshIdentifiers(&ProjectTrackerTemplate::makeTemplateModel, create);
    const TemplateModel model = ProjectTrackerTemplate::makeTemplateModel();
    // Eight tasks with one assignee and one project each give 16 links, which leaves five for
    // predecessors. Inverse lists are not part of the count, because the repository fills them.
    // Stopping on a wrong count also keeps the loop from passing on an empty list.
    ASSERT_EQ(model.links.size(), 21);
    // Predecessors would allow several targets, but every link in this model names exactly one.
    for (const TemplateLink& link : model.links)
        EXPECT_EQ(link.targetRecordIDs.size(), 1);
}

} // namespace
} // namespace projectTrackerTemplate
