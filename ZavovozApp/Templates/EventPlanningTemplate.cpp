/*
 * Builds the starter event planning project: events with their guests, vendors, tasks and budget
 * items, plus two button automations and one condition automation. makeTemplateModel declares the
 * five tables in a TemplateBlueprint, then makes the sheets, automations and links from it. Table
 * names and the columns used outside the declarations are constants, shared by the table
 * functions, linkGroups and the automations. Those column constants are positions counted from 1
 * and nothing here checks them against the field lists, so a field that moves needs its constant
 * changed too. Links name the source record by its number and the event by its name.
 */
#include "Templates/EventPlanningTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace eventPlanning {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
using Button = TemplateButtonDeclaration;

// The constants serve both as the name a table is declared under and as the key for looking it up
// in the blueprint, so a rename here reaches both uses.
const QString events = QStringLiteral("Events");
const QString guests = QStringLiteral("Guests");
const QString vendors = QStringLiteral("Vendors");
const QString tasks = QStringLiteral("Tasks");
const QString budget = QStringLiteral("Budget");

// Columns of the fields that views, automations and links name.
namespace event {
// Columns 8 to 11, the link fields of Events, have no constant; the tables at the other end write
// those numbers directly in their Link declarations.
constexpr qint64 status = 2, date = 3, venue = 4, owner = 5, budget = 6, guestCount = 7;
}
namespace guest {
// "reminder" is the text field that receives the draft and "draftReminder" is the button that
// starts it; guestReminderAutomation needs both. "event" is also the column that the Guests field
// of Events names as its other end.
constexpr qint64 name = 1, email = 3, rsvp = 4, meal = 5, event = 6, plusOne = 7, notes = 8, reminder = 9,
                 draftReminder = 10;
}
namespace vendor {
constexpr qint64 name = 1, category = 2, contact = 4, event = 6, dueDate = 8, notes = 9, createFollowUp = 10;
}
namespace task {
// The vendor follow-up writes into these columns, apart from "event", which it leaves unset.
constexpr qint64 name = 1, owner = 2, status = 3, dueDate = 4, event = 5, priority = 6, notes = 7;
}
namespace budgetItem {
// Named budgetItem because "budget" is already the table name constant in this scope, and a
// namespace cannot share its name with a variable there.
constexpr qint64 name = 1, paid = 5, event = 6, vendor = 7;
}

// These names are both the first value of the Events records and the targets in linkGroups. Using
// the same constant in both places keeps the links matching when an event is renamed; the two
// names must differ from each other.
const char* const dinner = "Customer Workflow Dinner";
const char* const workshop = "Product Roadmap Workshop";

// The four link fields come last, so the records can stop after seven values and leave them to
// linkGroups. Their order is fixed from outside: guestsTable, vendorsTable, tasksTable and
// budgetTable name them as columns 8, 9, 10 and 11. Guest count is a typed number, not a count of
// linked guests: the dinner says 42 while the sample has six guests linked to it.
TemplateTableDeclaration eventsTable()
{
    return { events,
        { { "Event" }, { "Status", Type::singleSelect, { "Planning", "Confirmed", "Live", "Complete" } },
            { "Event date", Type::date }, { "Venue" }, { "Owner" }, { "Budget", Type::number },
            { "Guest count", Type::number }, { "Guests", Link { guests, guest::event, TemplateLinkCount::several } },
            { "Vendors", Link { vendors, vendor::event, TemplateLinkCount::several } },
            { "Tasks", Link { tasks, task::event, TemplateLinkCount::several } },
            { "Budget items", Link { budget, budgetItem::event, TemplateLinkCount::several } } },
        {
            { dinner, "Confirmed", "2026-06-20", "The Foundry", "Ilse Marrow", "18000", "42" },
            { workshop, "Planning", "2026-07-11", "Studio North", "Teo Lindqvist", "9200", "28" },
        } };
}

// Addresses at a reserved example domain, each made from the person's own first name.
TemplateTableDeclaration guestsTable()
{
    // A guest belongs to one event, so linkGroups must give a single target for each row here.
    // Event gets an empty string because more values follow it; the last two fields, the draft and
    // its button, are left off. Rows are linked by position, so adding, removing or reordering a
    // guest means making the same change in the guest list of linkGroups.
    return { guests,
        { { "Name" }, { "Organization" }, { "Email", Type::email },
            { "RSVP", Type::singleSelect, { "Invited", "Accepted", "Declined", "Waitlist" } },
            { "Meal", Type::singleSelect, { "Standard", "Vegetarian", "Vegan", "Gluten-free" } },
            { "Event", Link { events, 8, TemplateLinkCount::one } }, { "Plus one", Type::boolean }, { "Notes" },
            { "Reminder draft" }, { "Draft reminder", Button { "Reminder" } } },
        {
            { "Hedda Brandt", "Bloom Branch", "hedda@example.com", "Accepted", "Vegetarian", "", "false",
                "Asked about parking." },
            { "Otto Rainer", "Warehouse Tools Co", "otto@example.com", "Accepted", "Standard", "", "true",
                "Bringing operations lead." },
            { "Felix Moreau", "Harbor Dental", "felix@example.com", "Invited", "Standard", "", "false",
                "Follow up this week." },
            { "Anika Dahl", "Oak Bean Cafe", "anika@example.com", "Accepted", "Vegan", "", "false",
                "Interested in inventory workflow." },
            { "Greta Vance", "Northstar Plumbing", "greta@example.com", "Declined", "Standard", "", "false",
                "Send recap after event." },
            { "Remy Falk", "Northstar Ops", "remy@example.com", "Accepted", "Gluten-free", "", "false",
                "Wants product roadmap discussion." },
            { "Lukas Orm", "Nordic Labs", "lukas@example.com", "Accepted", "Standard", "", "false",
                "Requested front-row seat." },
            { "Vera Stahl", "BrightPath Tutoring", "vera@example.com", "Waitlist", "Vegetarian", "", "false",
                "Waitlist if venue opens seats." },
            { "Cyril Dunne", "Green Valley Fitness", "cyril@example.com", "Invited", "Standard", "", "false",
                "Workshop invite." },
            { "Maren Voss", "Vika Studio", "maren@example.com", "Accepted", "Vegetarian", "", "false",
                "Workshop invite." },
        } };
}

// A vendor's address is its contact's, from the contact's first name.
TemplateTableDeclaration vendorsTable()
{
    // Event is declared as several because a vendor can serve both events, as FocusFrame and
    // PrintLab do. Contact, Due date, Category and Notes are also the source of the follow-up
    // task, so what is written here shows up in its text. Row order matters to linkGroups.
    return { vendors,
        { { "Vendor" }, { "Category", Type::singleSelect, { "Venue", "Catering", "AV", "Photography", "Print" } },
            { "Status", Type::singleSelect, { "Researching", "Requested", "Booked", "Paid" } }, { "Contact" },
            { "Email", Type::email }, { "Event", Link { events, 9, TemplateLinkCount::several } },
            { "Cost", Type::number }, { "Due date", Type::date }, { "Notes" },
            { "Create follow-up", Button { "Follow Up" } } },
        {
            { "The Foundry", "Venue", "Booked", "Elena Wick", "elena@example.com", "", "6200", "2026-06-10",
                "Includes private room." },
            { "Table & Thyme", "Catering", "Requested", "Jonas Reed", "jonas@example.com", "", "4800", "2026-06-07",
                "Need final headcount." },
            { "North AV", "AV", "Booked", "Pim Okafor", "pim@example.com", "", "1800", "2026-06-12",
                "Two mics and projector." },
            { "Studio North", "Venue", "Requested", "Sunniva Holt", "sunniva@example.com", "", "3200", "2026-06-25",
                "Workshop hold expires soon." },
            { "FocusFrame", "Photography", "Researching", "Ada Brenner", "ada@example.com", "", "1400", "2026-06-18",
                "Need quote for both events." },
            { "PrintLab", "Print", "Requested", "Tobias Lund", "tobias@example.com", "", "650", "2026-06-14",
                "Name cards and signage." },
        } };
}

// Owner is plain text, which is what lets the vendor follow-up put a contact's name there. That
// automation also writes "To do" and "High", so both must remain options of Status and Priority.
TemplateTableDeclaration tasksTable()
{
    return { tasks,
        { { "Task" }, { "Owner" }, { "Status", Type::singleSelect, { "To do", "In progress", "Done", "Blocked" } },
            { "Due date", Type::date }, { "Event", Link { events, 10, TemplateLinkCount::several } },
            { "Priority", Type::singleSelect, { "High", "Medium", "Low" } }, { "Notes" } },
        {
            { "Confirm catering menu", "Ilse Marrow", "In progress", "2026-06-07", "", "High",
                "Need vegan and gluten-free counts." },
            { "Send reminder emails", "Juno Castell", "To do", "2026-06-12", "", "Medium",
                "Include parking and timing." },
            { "Print name cards", "Rosa Quill", "To do", "2026-06-14", "", "Medium", "Use accepted guest list." },
            { "Finalize dinner seating", "Ilse Marrow", "To do", "2026-06-16", "", "High", "Group by use case." },
            { "Collect workshop goals", "Teo Lindqvist", "In progress", "2026-06-22", "", "High",
                "Use survey before agenda lock." },
            { "Confirm workshop venue", "Teo Lindqvist", "Blocked", "2026-06-25", "", "High",
                "Waiting on revised quote." },
            { "Build exercise packet", "Rosa Quill", "To do", "2026-07-02", "", "Medium",
                "Include roadmap prioritization sheet." },
            { "Prepare feedback form", "Juno Castell", "To do", "2026-07-05", "", "Low",
                "Use same form for both events." },
            { "Send follow-up recap", "Juno Castell", "To do", "2026-07-12", "", "Medium", "Draft after workshop." },
        } };
}

// "Vendor" is plain text here: it names vendors without linking them.
TemplateTableDeclaration budgetTable()
{
    // Event is a single link, so an expense shared by two events needs a row for each. Paid is
    // written as the text "false" or "true", the same spelling that the condition of
    // unpaidBudgetAutomation compares with.
    return { budget,
        { { "Item" }, { "Category", Type::singleSelect, { "Venue", "Food", "AV", "Print", "Travel", "Supplies" } },
            { "Estimated", Type::number }, { "Actual", Type::number }, { "Paid", Type::boolean },
            { "Event", Link { events, 11, TemplateLinkCount::one } }, { "Vendor" }, { "Notes" } },
        {
            { "Room rental", "Venue", "6200", "6200", "false", "", "The Foundry", "Deposit paid, balance due." },
            { "Dinner catering", "Food", "4800", "0", "false", "", "Table & Thyme", "Pending final headcount." },
            { "AV package", "AV", "1800", "1800", "true", "", "North AV", "Includes technician." },
            { "Name cards", "Print", "350", "0", "false", "", "PrintLab", "Need final guest list." },
            { "Workshop venue", "Venue", "3200", "0", "false", "", "Studio North", "Quote under review." },
            { "Workshop supplies", "Supplies", "900", "0", "false", "", "Internal", "Sticky notes, pens, boards." },
            { "Workshop catering", "Food", "2100", "0", "false", "", "TBD", "Get two quotes." },
        } };
}

// The events of each record of `table`, in record order.
TemplateLinkGroup linksInRecordOrder(
    const QString& table, qint64 column, const QList<QList<TemplateRecordReference>>& events)
{
    // The counter is raised before use, so the first list belongs to record 1. An empty list still
    // uses up a number, which lets a record go without links and keeps the following ones in step.
    // The parameter "events" hides the table name constant inside this function.
    TemplateLinkGroup group { table, column, {} };
    int number = 0;
    for (const QList<TemplateRecordReference>& targets : events)
        group.links.append(TemplateRecordLinks { ++number, targets });
    return group;
}

// Each list needs one entry for each record of its table, in the same order: 10 guests, 6 vendors,
// 9 tasks and 7 budget items. The sixth guest entry is the workshop, so Remy Falk goes there, and
// the seventh puts Lukas Orm at the dinner. The matching fields of Events are the other ends of
// these links and get no group.
QList<TemplateLinkGroup> linkGroups()
{
    // Suited only to the vendor and task links, which are declared as several; guests and budget
    // items take one event.
    const QList<TemplateRecordReference> both { dinner, workshop };
    return {
        linksInRecordOrder(guests, guest::event,
            { { dinner }, { dinner }, { dinner }, { dinner }, { dinner }, { workshop }, { dinner }, { workshop },
                { workshop }, { workshop } }),
        linksInRecordOrder(vendors, vendor::event, { { dinner }, { dinner }, { dinner }, { workshop }, both, both }),
        linksInRecordOrder(tasks, task::event,
            { { dinner }, { dinner }, { dinner }, { dinner }, { workshop }, { workshop }, { workshop }, both,
                { workshop } }),
        linksInRecordOrder(budget, budgetItem::event,
            { { dinner }, { dinner }, { dinner }, { dinner }, { workshop }, { workshop }, { workshop } }),
    };
}

// Events open on the event calendar.
SpreadsheetSheet eventsSheet(const TemplateBlueprint& blueprint)
{
    const auto field = [&](qint64 column) { return blueprint.fieldID(events, column); };
    // The sort takes the column number itself, while the calendar settings below need identifiers,
    // hence the lambda above.
    const SheetView all = makeTemplateView(QStringLiteral("All events"), SheetViewType::grid, TemplateViewDefault::yes,
        {}, { TemplateSort { event::date } });
    SheetView calendar
        = makeTemplateView(QStringLiteral("Event calendar"), SheetViewType::calendar, TemplateViewDefault::no);
    calendar.calendar.startDateFieldID = field(event::date);
    calendar.calendar.colorFieldID = field(event::status);
    // The date is not in the list since it already places the event. The link fields are not shown
    // either; the guest figure comes from the typed Guest count.
    for (qint64 column : { event::status, event::venue, event::owner, event::budget, event::guestCount })
        calendar.calendar.visibleFieldIDs.append(field(column));
    // The calendar's id is read from the same object that goes into the view list, so the opening
    // view is sure to be one of the sheet's own.
    return blueprint.makeSheet(events, { all, calendar }, calendar.id);
}

// Turns a press on a vendor's button into a new record in Tasks. Two tables are in play: "target"
// gives identifiers of the Tasks fields to write, "token" gives placeholders for the Vendors
// fields to read, and swapping them would name columns of the wrong table.
Automation vendorFollowUpAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(vendors, column); };
    const auto target = [&](qint64 column) { return blueprint.fieldID(tasks, column); };
    // For The Foundry this gives the task "Follow up with The Foundry", owner Elena Wick, due
    // 2026-06-10, with the notes "Confirm Venue details for The Foundry. Notes: Includes private
    // room." Event is not mapped, so the new task starts without a link to the vendor's event.
    const QList<TemplateMapping> mappings {
        { target(task::name), QStringLiteral("Follow up with ") + token(vendor::name) },
        { target(task::owner), token(vendor::contact) },
        { target(task::status), QStringLiteral("To do") },
        { target(task::dueDate), token(vendor::dueDate) },
        { target(task::priority), QStringLiteral("High") },
        { target(task::notes),
            QStringLiteral("Confirm ") + token(vendor::category) + QStringLiteral(" details for ") + token(vendor::name)
                + QStringLiteral(". Notes: ") + token(vendor::notes) },
    };
    return makeTemplateAutomation(QStringLiteral("Create vendor follow-up"), TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, blueprint.tableID(vendors),
            blueprint.fieldID(vendors, vendor::createFollowUp)),
        { makeTemplateStep(AutomationActionKind::createRecord, blueprint.tableID(tasks), std::nullopt, {}, mappings) },
        0);
}

// The button and the result sit on the same guest: the trigger uses column 10 and the AI steps are
// given column 9, "Reminder draft". Organization is the one descriptive field that the prompt does
// not pass on.
Automation guestReminderAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(guests, column); };
    const QString prompt = QStringLiteral("Draft a friendly event reminder email.\n\nGuest: ") + token(guest::name)
        + QStringLiteral("\nEmail: ") + token(guest::email) + QStringLiteral("\nRSVP: ") + token(guest::rsvp)
        + QStringLiteral("\nMeal: ") + token(guest::meal) + QStringLiteral("\nEvent: ") + token(guest::event)
        + QStringLiteral("\nPlus one: ") + token(guest::plusOne) + QStringLiteral("\nNotes: ") + token(guest::notes);
    return makeTemplateAutomation(QStringLiteral("Draft guest reminder"), TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, blueprint.tableID(guests),
            blueprint.fieldID(guests, guest::draftReminder)),
        makeTemplateAISteps(prompt, blueprint.tableID(guests), blueprint.fieldID(guests, guest::reminder)), 1);
}

// Watches records instead of a button, so the trigger gets no field. It is created disabled: six
// of the seven sample rows are unpaid and would match as soon as it was switched on.
Automation unpaidBudgetAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(budget, column); };
    // For the first sample row the text reads "Unpaid event budget item: Room rental for The
    // Foundry." The vendor is the plain text of the budget row, so "TBD" or "Internal" can appear
    // there as well.
    const QString message = QStringLiteral("Unpaid event budget item: ") + token(budgetItem::name)
        + QStringLiteral(" for ") + token(budgetItem::vendor) + QStringLiteral(".");
    return makeTemplateAutomation(QStringLiteral("Flag unpaid budget items"), TemplateAutomationState::disabled,
        makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, blueprint.tableID(budget), std::nullopt,
            { { blueprint.fieldID(budget, budgetItem::paid), ViewFilterOperation::equals, QStringLiteral("false") } }),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt, message) }, 2);
}

} // namespace eventPlanning
} // namespace

TemplateModel EventPlanningTemplate::makeTemplateModel()
{
    using namespace eventPlanning;
    // Built first, because every sheet, automation and link below takes its identifiers from this
    // one object.
    const TemplateBlueprint blueprint({ eventsTable(), guestsTable(), vendorsTable(), tasksTable(), budgetTable() });
    const QList<SpreadsheetSheet> sheets {
        eventsSheet(blueprint),
        blueprint.makeSheet(guests),
        blueprint.makeSheet(vendors),
        blueprint.makeSheet(tasks),
        blueprint.makeSheet(budget),
    };
    // The order agrees with the 0, 1 and 2 that the three functions pass as their last argument; a
    // new automation continues that count.
    const QList<Automation> automations {
        vendorFollowUpAutomation(blueprint),
        guestReminderAutomation(blueprint),
        unpaidBudgetAutomation(blueprint),
    };
    return assembleTemplateModel(
        QStringLiteral("Event Planning"), sheets, 0, automations, blueprint.makeLinks(linkGroups()));
}

} // namespace zavovoz
