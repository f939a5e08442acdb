/*
 * Builds the starter content calendar project: four linked tables with sample records, three views
 * and three automations. The table functions only declare data; makeTemplateModel hands them to
 * one TemplateBlueprint, through which the views, automations and links then turn table names and
 * column numbers into identifiers and tokens. Columns are counted from 1 in declaration order, so
 * inserting or moving a field means updating the numbers in the link declarations, contentLinks,
 * contentViews and contentAutomations. Links refer to records by the text of their first column,
 * so titles and names must be spelled alike in the tables and in contentLinks.
 */
#include "Templates/ContentCalendarTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace contentCalendar {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
// Used on the Content side of a link, where an item has a single owner, channel and campaign;
// "several" is used on the opposite side, where a person, channel or campaign collects many items.
constexpr TemplateLinkCount one = TemplateLinkCount::one;
constexpr TemplateLinkCount several = TemplateLinkCount::several;

// The first number of a Link is the column of the other table that links back. Owner is column 5
// here and names column 5 of People, whose "Content items" field in turn names column 5 of
// Content, so both ends have to change together. The rows give 12 values for 14 fields: the
// checklist text and the button come last and start without one. Select values are spelled exactly
// as in their option lists.
TemplateTableDeclaration contentTable()
{
    // Owner, Channel and Campaign stay empty: the links fill them. The sample hosts are
    // reserved for examples, so a click on a draft address reaches nobody.
    return { "Content",
        {
            { "Title" },
            { "Status", Type::singleSelect, { "Idea", "Drafting", "In review", "Scheduled", "Published" } },
            { "Type", Type::singleSelect, { "Blog post", "Newsletter", "Case study", "Video", "Webinar", "Guide" } },
            { "Publish date", Type::date },
            { "Owner", Link { "People", 5, one, 1 } },
            { "Channel", Link { "Channels", 6, one, 1 } },
            { "Campaign", Link { "Campaigns", 7, one, 1 } },
            { "Priority", Type::singleSelect, { "High", "Medium", "Low" } },
            { "Approved", Type::boolean },
            { "Draft URL", Type::url },
            { "SEO keyword" },
            { "Notes" },
            { "Publishing checklist" },
            { "Draft checklist", TemplateButtonDeclaration { "Checklist" } },
        },
        {
            { "Launch checklist for growing teams", "Scheduled", "Blog post", "2026-06-10", "", "", "", "High", "true",
                "https://docs.example.com/content/launch-checklist", "launch checklist",
                "Needs final screenshot update." },
            { "June product roundup", "Drafting", "Newsletter", "2026-06-14", "", "", "", "High", "false",
                "https://docs.example.com/content/june-roundup", "product roundup",
                "Add customer quote before review." },
            { "How Ops teams replace messy spreadsheets", "In review", "Case study", "2026-06-18", "", "", "", "Medium",
                "false", "https://docs.example.com/content/ops-case-study", "spreadsheet database",
                "Waiting for customer approval." },
            { "Inventory workflow demo", "Idea", "Video", "2026-06-21", "", "", "", "Medium", "false", "",
                "inventory tracking", "Record screen capture after template ships." },
            { "Roadmap planning webinar", "Scheduled", "Webinar", "2026-06-25", "", "", "", "High", "true",
                "https://events.example.com/roadmap-planning", "roadmap planning", "Registration page is live." },
            { "Template gallery announcement", "Drafting", "Blog post", "2026-06-28", "", "", "", "High", "false",
                "https://docs.example.com/content/template-gallery", "templates", "Tie to landing page examples." },
            { "Customer interview recap", "Published", "Newsletter", "2026-05-30", "", "", "", "Low", "true",
                "https://docs.example.com/content/interview-recap", "customer research", "Sent to lifecycle list." },
            { "Social content batching guide", "In review", "Guide", "2026-07-02", "", "", "", "Medium", "false",
                "https://docs.example.com/content/social-batching", "social calendar", "Needs design pass." },
        } };
}

// "Content items" gets an empty string in each row because Notes follows it: values go by
// position, so dropping the placeholder would move the note into the link column. The first column
// holds the names that the owner group of contentLinks refers to.
TemplateTableDeclaration peopleTable()
{
    // Each address is made from the person's own first name.
    return { "People",
        {
            { "Name" },
            { "Role", Type::singleSelect, { "Content", "Design", "Product", "Marketing" } },
            { "Capacity", Type::number },
            { "Email", Type::email },
            { "Content items", Link { "Content", 5, several, 1 } },
            { "Notes" },
        },
        {
            { "Juno Castell", "Content", "80", "juno@example.com", "", "Owns calendar planning and approvals." },
            { "Rosa Quill", "Design", "60", "rosa@example.com", "", "Creates visuals and publication assets." },
            { "Teo Lindqvist", "Product", "35", "teo@example.com", "", "Reviews product accuracy." },
            { "Ilse Marrow", "Marketing", "50", "ilse@example.com", "", "Coordinates launches and distribution." },
        } };
}

// Owner is a plain field here, unlike Owner in Content. It repeats a name from People as text and
// no link group fills it, so renaming a person in peopleTable means editing these rows too.
TemplateTableDeclaration channelsTable()
{
    return { "Channels",
        {
            { "Channel" },
            { "Platform", Type::singleSelect, { "Owned", "Email", "Video", "Webinar" } },
            { "Audience" },
            { "Cadence", Type::singleSelect, { "Weekly", "Biweekly", "Monthly", "Launch only" } },
            { "Owner" },
            { "Content items", Link { "Content", 6, several, 1 } },
        },
        {
            { "Blog", "Owned", "Prospects comparing spreadsheet tools", "Weekly", "Juno Castell" },
            { "Newsletter", "Email", "Product-led operators and founders", "Biweekly", "Ilse Marrow" },
            { "YouTube", "Video", "Visual workflow learners", "Monthly", "Rosa Quill" },
            { "Live webinar", "Webinar", "Teams evaluating new workflows", "Launch only", "Teo Lindqvist" },
        } };
}

// "Content items" must stay column 7, the number that the Campaign link in contentTable gives as
// its other end. The rows hold six values for seven fields, since that link field comes last and
// can be left off.
TemplateTableDeclaration campaignsTable()
{
    return { "Campaigns",
        {
            { "Campaign" },
            { "Goal" },
            { "Status", Type::singleSelect, { "Planning", "Active", "Complete" } },
            { "Start date", Type::date },
            { "End date", Type::date },
            { "Owner" },
            { "Content items", Link { "Content", 7, several, 1 } },
        },
        {
            { "Template Gallery Launch", "Show teams they can start with ready-made workflows.", "Active", "2026-06-03",
                "2026-06-30", "Ilse Marrow" },
            { "Roadmap Planning Push", "Convert product teams searching for roadmap structure.", "Planning",
                "2026-06-12", "2026-07-05", "Teo Lindqvist" },
            { "Ops Workflow Education", "Teach operators how Zavovoz replaces scattered spreadsheets.", "Active",
                "2026-05-20", "2026-06-24", "Juno Castell" },
        } };
}

// Owner, then Channel, then Campaign of every content item, in record order.
QList<TemplateLinkGroup> contentLinks()
{
    // Groups are given from the Content side only; the "Content items" fields are the declared
    // other ends of the same links and get no group of their own. Columns 5, 6 and 7 were declared
    // as single links, so each target list holds one name. "June product roundup", for example,
    // goes to Ilse Marrow, Newsletter and Template Gallery Launch.
    return {
        { "Content", 5,
            {
                { "Launch checklist for growing teams", { "Juno Castell" } },
                { "June product roundup", { "Ilse Marrow" } },
                { "How Ops teams replace messy spreadsheets", { "Juno Castell" } },
                { "Inventory workflow demo", { "Rosa Quill" } },
                { "Roadmap planning webinar", { "Teo Lindqvist" } },
                { "Template gallery announcement", { "Ilse Marrow" } },
                { "Customer interview recap", { "Juno Castell" } },
                { "Social content batching guide", { "Rosa Quill" } },
            } },
        { "Content", 6,
            {
                { "Launch checklist for growing teams", { "Blog" } },
                { "June product roundup", { "Newsletter" } },
                { "How Ops teams replace messy spreadsheets", { "Blog" } },
                { "Inventory workflow demo", { "YouTube" } },
                { "Roadmap planning webinar", { "Live webinar" } },
                { "Template gallery announcement", { "Blog" } },
                { "Customer interview recap", { "Newsletter" } },
                { "Social content batching guide", { "Blog" } },
            } },
        { "Content", 7,
            {
                { "Launch checklist for growing teams", { "Template Gallery Launch" } },
                { "June product roundup", { "Template Gallery Launch" } },
                { "How Ops teams replace messy spreadsheets", { "Ops Workflow Education" } },
                { "Inventory workflow demo", { "Template Gallery Launch" } },
                { "Roadmap planning webinar", { "Roadmap Planning Push" } },
                { "Template gallery announcement", { "Template Gallery Launch" } },
                { "Customer interview recap", { "Ops Workflow Education" } },
                { "Social content batching guide", { "Template Gallery Launch" } },
            } },
    };
}

// All content by publish date, the publishing calendar and the board by status.
QList<SheetView> contentViews(const TemplateBlueprint& blueprint)
{
    const auto fields = [&](const QList<qint64>& columns) { return blueprint.fieldIDs(u"Content", columns); };
    // The sort names column 4, Publish date, by number, while the calendar and kanban settings
    // below need field identifiers from the blueprint. With the sample records the list runs from
    // "Customer interview recap" (2026-05-30) to "Social content batching guide" (2026-07-02).
    SheetView all = makeTemplateView(
        "All content", SheetViewType::grid, TemplateViewDefault::yes, {}, { { 4, ViewSortDirection::ascending } });
    SheetView calendar = makeTemplateView("Publishing calendar", SheetViewType::calendar, TemplateViewDefault::no);
    calendar.calendar.startDateFieldID = blueprint.fieldID(u"Content", 4);
    calendar.calendar.colorFieldID = blueprint.fieldID(u"Content", 2);
    // Column 4 is absent because it already places the item on the calendar.
    calendar.calendar.visibleFieldIDs = fields({ 2, 3, 5, 6, 7, 8 });
    SheetView board = makeTemplateView("Board by status", SheetViewType::kanban, TemplateViewDefault::no);
    board.kanban.groupFieldID = blueprint.fieldID(u"Content", 2);
    // Status is absent because it already forms the groups; Publish date takes its place among the
    // listed fields.
    board.kanban.visibleFieldIDs = fields({ 3, 4, 5, 6, 7, 8 });
    // makeTemplateModel picks the opening view by index 1, so the calendar must stay second.
    return { all, calendar, board };
}

// The button automation is created enabled and the two that watch record conditions are created
// disabled, so a new project starts with just the one that needs a click switched on. The last
// argument of each runs 0, 1, 2 in list order.
QList<Automation> contentAutomations(const TemplateBlueprint& blueprint)
{
    const QUuid content = blueprint.tableID(u"Content");
    const auto field = [&](qint64 column) { return blueprint.fieldToken(u"Content", column); };
    // The prompt is put together from field tokens, not values, because no record is known while
    // the template is being built. Status, Priority, Approved and Draft URL are not passed on.
    const QString prompt = "Create a practical publishing checklist for this content item.\n\nTitle: " + field(1)
        + "\nType: " + field(3) + "\nPublish date: " + field(4) + "\nOwner: " + field(5) + "\nChannel: " + field(6)
        + "\nCampaign: " + field(7) + "\nSEO keyword: " + field(11) + "\nNotes: " + field(12);
    // The button is column 14 and the AI steps are given column 13, "Publishing checklist". The
    // notification tests column 10: among the sample records only "Inventory workflow demo" has no
    // draft URL, which reads "Content missing a draft URL: Inventory workflow demo." The last
    // automation looks at Approved (9) and Publish date (4) and writes "Scheduled", which must
    // stay spelled like the Status option.
    return {
        makeTemplateAutomation("Draft publishing checklist", TemplateAutomationState::enabled,
            makeTemplateTrigger(AutomationTriggerKind::buttonClick, content, blueprint.fieldID(u"Content", 14)),
            makeTemplateAISteps(prompt, content, blueprint.fieldID(u"Content", 13)), 0),
        makeTemplateAutomation("Missing publish details", TemplateAutomationState::disabled,
            makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, content, std::nullopt,
                { { blueprint.fieldID(u"Content", 10), ViewFilterOperation::isEmpty, {} } }),
            { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt,
                "Content missing a draft URL: " + field(1) + ".") },
            1),
        makeTemplateAutomation("Mark ready to schedule", TemplateAutomationState::disabled,
            makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, content, std::nullopt,
                { { blueprint.fieldID(u"Content", 9), ViewFilterOperation::equals, "true" },
                    { blueprint.fieldID(u"Content", 4), ViewFilterOperation::isNotEmpty, {} } }),
            { makeTemplateStep(
                AutomationActionKind::updateField, content, blueprint.fieldID(u"Content", 2), "Scheduled") },
            2),
    };
}

} // namespace contentCalendar
} // namespace

TemplateModel ContentCalendarTemplate::makeTemplateModel()
{
    using namespace contentCalendar;
    // The same blueprint has to serve the views, automations, sheets and links, since the
    // identifiers they hold must belong to the same tables.
    const TemplateBlueprint blueprint({ contentTable(), peopleTable(), channelsTable(), campaignsTable() });
    // Kept in a variable because the sheet needs both the list and the id of one of its views; the
    // id must come from the very list that is passed.
    const QList<SheetView> views = contentViews(blueprint);
    // The project opens on the calendar although "All content" is the default view.
    return assembleTemplateModel("Content Calendar",
        { blueprint.makeSheet(u"Content", views, views[1].id), blueprint.makeSheet(u"People"),
            blueprint.makeSheet(u"Channels"), blueprint.makeSheet(u"Campaigns") },
        0, contentAutomations(blueprint), blueprint.makeLinks(contentLinks()));
}

} // namespace zavovoz
