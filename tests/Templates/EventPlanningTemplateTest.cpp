// The event planning project as created in a real library and read back: its tables, views,
// automations, record links and the guests' and vendors' addresses.

#include "TemplateExpectations.h"

#include "Templates/BuiltInProjectTemplates.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace eventPlanningTemplate {
namespace {

using T = SheetColumnType;

// Each entry lists a table's fields in column order, its number of records, and the options of its
// select fields by column number counted from 1. In Guests, 4 is RSVP and 5 is Meal, so inserting
// a field before them shifts these numbers as well.
const QList<ExpectedTable> expectedTables {
    { "Events",
        { { "Event", T::text }, { "Status", T::singleSelect }, { "Event date", T::date }, { "Venue", T::text },
            { "Owner", T::text }, { "Budget", T::number }, { "Guest count", T::number }, { "Guests", T::linkedRecord },
            { "Vendors", T::linkedRecord }, { "Tasks", T::linkedRecord }, { "Budget items", T::linkedRecord } },
        2, { { 2, { "Planning", "Confirmed", "Live", "Complete" } } } },
    { "Guests",
        { { "Name", T::text }, { "Organization", T::text }, { "Email", T::email }, { "RSVP", T::singleSelect },
            { "Meal", T::singleSelect }, { "Event", T::linkedRecord }, { "Plus one", T::boolean }, { "Notes", T::text },
            { "Reminder draft", T::text }, { "Draft reminder", T::button } },
        10,
        { { 4, { "Invited", "Accepted", "Declined", "Waitlist" } },
            { 5, { "Standard", "Vegetarian", "Vegan", "Gluten-free" } } } },
    { "Vendors",
        { { "Vendor", T::text }, { "Category", T::singleSelect }, { "Status", T::singleSelect }, { "Contact", T::text },
            { "Email", T::email }, { "Event", T::linkedRecord }, { "Cost", T::number }, { "Due date", T::date },
            { "Notes", T::text }, { "Create follow-up", T::button } },
        6,
        { { 2, { "Venue", "Catering", "AV", "Photography", "Print" } },
            { 3, { "Researching", "Requested", "Booked", "Paid" } } } },
    { "Tasks",
        { { "Task", T::text }, { "Owner", T::text }, { "Status", T::singleSelect }, { "Due date", T::date },
            { "Event", T::linkedRecord }, { "Priority", T::singleSelect }, { "Notes", T::text } },
        9, { { 3, { "To do", "In progress", "Done", "Blocked" } }, { 6, { "High", "Medium", "Low" } } } },
    { "Budget",
        { { "Item", T::text }, { "Category", T::singleSelect }, { "Estimated", T::number }, { "Actual", T::number },
            { "Paid", T::boolean }, { "Event", T::linkedRecord }, { "Vendor", T::text }, { "Notes", T::text } },
        7, { { 2, { "Venue", "Food", "AV", "Print", "Travel", "Supplies" } } } },
};

// Both sides of the four relations are listed, so each pair of fields has to name the other. The
// last value is true where a record may link to several others: vendors and tasks can serve both
// events, as FocusFrame does, while a guest or a budget item belongs to one. On the Events side it
// is true throughout.
const QList<ExpectedLinkField> expectedLinkFields {
    { "Events", "Guests", "Guests", "Event", true },
    { "Events", "Vendors", "Vendors", "Event", true },
    { "Events", "Tasks", "Tasks", "Event", true },
    { "Events", "Budget items", "Budget", "Event", true },
    { "Guests", "Event", "Events", "Guests", false },
    { "Vendors", "Event", "Events", "Vendors", true },
    { "Tasks", "Event", "Events", "Tasks", true },
    { "Budget", "Event", "Events", "Budget items", false },
};

// Views of the Events table alone. All events is marked as the default, yet the project is
// expected to open on Event calendar, which the shape check below receives as its last argument.
const QList<ExpectedView> eventViews {
    { .name = "All events", .type = SheetViewType::grid, .isDefault = true, .ascendingSorts = { "Event date" } },
    { .name = "Event calendar",
        .type = SheetViewType::calendar,
        .calendarStart = "Event date",
        .calendarColor = "Status",
        .calendarFields = { "Status", "Venue", "Owner", "Budget", "Guest count" } },
};

// Each entry gives the name, whether the rule is switched on, the trigger, its table and button
// field, the conditions and the actions. Fields are named in single braces, as in {Vendor}. The
// guest reminder needs its two actions in this order, since the second stores {answer} in Reminder
// draft. The unpaid rule has no button, so its field is empty and it relies on the condition
// instead. That condition compares with the text "false", matching the text cells that Paid is
// checked to hold.
const QList<ExpectedAutomationSetup> expectedAutomations {
    { "Create vendor follow-up", true, AutomationTriggerKind::buttonClick, "Vendors", "Create follow-up", {},
        { { .kind = AutomationActionKind::createRecord,
            .targetTable = "Tasks",
            .mappings = { { "Task", "Follow up with {Vendor}" }, { "Owner", "{Contact}" }, { "Status", "To do" },
                { "Due date", "{Due date}" }, { "Priority", "High" },
                { "Notes", "Confirm {Category} details for {Vendor}. Notes: {Notes}" } } } } },
    { "Draft guest reminder", true, AutomationTriggerKind::buttonClick, "Guests", "Draft reminder", {},
        { { .kind = AutomationActionKind::useAI,
              .valueTemplate = "Draft a friendly event reminder email.\n\nGuest: {Name}\nEmail: {Email}\nRSVP: {RSVP}\n"
                               "Meal: {Meal}\nEvent: {Event}\nPlus one: {Plus one}\nNotes: {Notes}" },
            { .kind = AutomationActionKind::updateField,
                .targetTable = "Guests",
                .targetField = "Reminder draft",
                .valueTemplate = "{answer}" } } },
    { "Flag unpaid budget items", false, AutomationTriggerKind::recordMatchesConditions, "Budget", {},
        { { "Paid", ViewFilterOperation::equals, "false" } },
        { { .kind = AutomationActionKind::showNotification,
            .valueTemplate = "Unpaid event budget item: {Item} for {Vendor}." } } },
};

// These names serve as link targets in the forward lists and as the records looked up in the
// mirrored ones, so one constant keeps both directions in step when an event is renamed.
const char* const dinner = "Customer Workflow Dinner";
const char* const workshop = "Product Roadmap Workshop";

// Every forward list as written, then the mirrored lists of both events.
const QList<ExpectedLinks> expectedLinks {
    { "Guests", "Event", "Hedda Brandt", { dinner } },
    { "Guests", "Event", "Otto Rainer", { dinner } },
    { "Guests", "Event", "Felix Moreau", { dinner } },
    { "Guests", "Event", "Anika Dahl", { dinner } },
    { "Guests", "Event", "Greta Vance", { dinner } },
    { "Guests", "Event", "Remy Falk", { workshop } },
    { "Guests", "Event", "Lukas Orm", { dinner } },
    { "Guests", "Event", "Vera Stahl", { workshop } },
    { "Guests", "Event", "Cyril Dunne", { workshop } },
    { "Guests", "Event", "Maren Voss", { workshop } },
    { "Vendors", "Event", "The Foundry", { dinner } },
    { "Vendors", "Event", "Table & Thyme", { dinner } },
    { "Vendors", "Event", "North AV", { dinner } },
    { "Vendors", "Event", "Studio North", { workshop } },
    { "Vendors", "Event", "FocusFrame", { dinner, workshop } },
    { "Vendors", "Event", "PrintLab", { dinner, workshop } },
    { "Tasks", "Event", "Confirm catering menu", { dinner } },
    { "Tasks", "Event", "Send reminder emails", { dinner } },
    { "Tasks", "Event", "Print name cards", { dinner } },
    { "Tasks", "Event", "Finalize dinner seating", { dinner } },
    { "Tasks", "Event", "Collect workshop goals", { workshop } },
    { "Tasks", "Event", "Confirm workshop venue", { workshop } },
    { "Tasks", "Event", "Build exercise packet", { workshop } },
    { "Tasks", "Event", "Prepare feedback form", { dinner, workshop } },
    { "Tasks", "Event", "Send follow-up recap", { workshop } },
    { "Budget", "Event", "Room rental", { dinner } },
    { "Budget", "Event", "Dinner catering", { dinner } },
    { "Budget", "Event", "AV package", { dinner } },
    { "Budget", "Event", "Name cards", { dinner } },
    { "Budget", "Event", "Workshop venue", { workshop } },
    { "Budget", "Event", "Workshop supplies", { workshop } },
    { "Budget", "Event", "Workshop catering", { workshop } },
    { "Events", "Guests", dinner,
        { "Hedda Brandt", "Otto Rainer", "Felix Moreau", "Anika Dahl", "Greta Vance", "Lukas Orm" } },
    { "Events", "Guests", workshop, { "Remy Falk", "Vera Stahl", "Cyril Dunne", "Maren Voss" } },
    { "Events", "Vendors", dinner, { "The Foundry", "Table & Thyme", "North AV", "FocusFrame", "PrintLab" } },
    { "Events", "Vendors", workshop, { "Studio North", "FocusFrame", "PrintLab" } },
    { "Events", "Tasks", dinner,
        { "Confirm catering menu", "Send reminder emails", "Print name cards", "Finalize dinner seating",
            "Prepare feedback form" } },
    // A mirrored list orders by the place in the forward list first: the workshop is the
    // feedback form's second event.
    { "Events", "Tasks", workshop,
        { "Collect workshop goals", "Confirm workshop venue", "Build exercise packet", "Send follow-up recap",
            "Prepare feedback form" } },
    { "Events", "Budget items", dinner, { "Room rental", "Dinner catering", "AV package", "Name cards" } },
    { "Events", "Budget items", workshop, { "Workshop venue", "Workshop supplies", "Workshop catering" } },
};

// Wraps the creation as a plain function so that it can be handed to the shared checks, which run
// it themselves. The returned identifier is that of the new project.
QUuid create(const ProjectRepository& repository)
{
    return BuiltInProjectTemplates().createProject(SeededProjectTemplate::eventPlanning, repository);
}

// Makes the template's model without a repository, which lets identifiers and the order of link
// lists be checked before anything is stored.
TemplateModel build() { return BuiltInProjectTemplates::makeSeededTemplateModel(SeededProjectTemplate::eventPlanning); }

// The stored lists, forward as written and mirrored by the repository.
void expectStoredLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // Takes the repository and project identifier besides the workbook, because the links are
    // checked as stored lists and not just as cell text.
    expectLinks(repository, projectID, workbook, expectedLinks);
    // The budget's vendor names are plain text that happens to match the vendors: no link.
    const SpreadsheetSheet& budget = tableNamed(workbook, "Budget");
    EXPECT_EQ(budget.columnType(columnNamed(budget, "Vendor")), SheetColumnType::text);
    // An empty options entry is required along with the text type, so that no link target or
    // choice list is left behind a column that looks plain.
    EXPECT_TRUE(budget.fieldOptions().value(columnNamed(budget, "Vendor")).isEmpty());
}

// Holds the checks of one opened project. It is passed as a function to the test that creates and
// reopens the project, so it must rely on its arguments and not on which of the two workbooks it
// was given.
void expectProject(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    expectProjectShape(workbook, "Event Planning", expectedTables, eventViews, "Event calendar");

    // Compares the settings of the link fields; the records they hold are checked last, in
    // expectStoredLinks.
    expectLinkFields(workbook, expectedLinkFields);
    // The third value is separate from the field name: Draft reminder goes with "Reminder" and
    // Create follow-up with "Follow Up", so renaming a field does not change it.
    expectButtons(
        workbook, { { "Guests", "Draft reminder", "Reminder" }, { "Vendors", "Create follow-up", "Follow Up" } });
    expectAutomationSetups(workbook, expectedAutomations);

    // Amounts and counts must be number cells. Plus one and Paid are boolean columns, Due date is
    // a date column and Email an email column, yet their cells hold text, so the column type and
    // the cell kind are checked apart.
    expectCellKinds(workbook,
        {
            { "Events", "Budget", CellType::number },
            { "Events", "Guest count", CellType::number },
            { "Vendors", "Cost", CellType::number },
            { "Budget", "Estimated", CellType::number },
            { "Budget", "Actual", CellType::number },
            { "Guests", "Plus one", CellType::text },
            { "Budget", "Paid", CellType::text },
            { "Tasks", "Due date", CellType::text },
            { "Guests", "Email", CellType::text },
        });
    expectAddressesFromFirstNames(tableNamed(workbook, "Guests"), "Name", "Email");
    // A vendor's address is compared with the Contact person, since the Vendor column holds the
    // firm's name. The domains that both calls return are not compared here.
    expectAddressesFromFirstNames(tableNamed(workbook, "Vendors"), "Contact", "Email");
    expectStoredLinks(repository, projectID, workbook);
}

TEST(EventPlanningTemplate, HoldsItsTablesViewsAutomationsAndLinksAsCreatedAndWhenReopened)
{
    // Passes the two functions uncalled: the helper decides when to create the project and applies
    // the same checks to it as created and as reopened.
    expectCreatedAndReopened(create, "Event Planning", expectProject);
}

TEST(EventPlanningTemplate, TwoBuildsAndTwoCreationsShareNoIdentifierAndTheLinksComeGroupedByField)
{
    // Two builds are compared in memory and two creations in a library, so a fixed identifier in
    // the template shows up in either check.
    expectFreshIdentifiers(build, create);
    // Each pair is a field and the number of records in a row whose lists belong to it. Lists are
    // counted, not single links: Vendors has 6 although its lists hold 8 events, because
    // FocusFrame and PrintLab have two. The total of 32 equals the forward entries in
    // expectedLinks.
    const QList<std::pair<QString, qsizetype>> runs { { "Guests Event", 10 }, { "Vendors Event", 6 },
        { "Tasks Event", 9 }, { "Budget Event", 7 } };
    // The order of the pairs matters too. A field whose lists were split by another field's would
    // appear twice and fail the comparison. No Events field is expected, as the repository fills
    // the mirrored side.
    EXPECT_EQ(linkRuns(build()), runs);
}

} // namespace
} // namespace eventPlanningTemplate
