/*
 * Builds the starter project for a product roadmap: features linked to releases, teams and
 * customer requests, with views on the features and automations around the requests. The tables
 * are declared first, as text cells under typed columns, and a TemplateBlueprint then supplies the
 * table IDs, field IDs and field tokens that the remaining functions ask for by table name and
 * column number. Those names and numbers are written as literals throughout, so renaming a table
 * or moving a column means updating its uses by hand. Links between sample rows come separately
 * from featureLinks. makeTemplateModel ties the parts together.
 */
#include "Templates/ProductRoadmapTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace productRoadmap {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
// Short names for the two link counts. The count describes the column it stands in: Release in
// Features is one, while Features in Releases is several, so a feature has a single release and a
// release holds many features.
constexpr TemplateLinkCount one = TemplateLinkCount::one;
constexpr TemplateLinkCount several = TemplateLinkCount::several;

// Columns count from 1, and the link declarations, views and automations depend on these
// positions: Status 2, Priority 3, Release 4, Owner 5, Customer requests 6, Target date 9, Problem
// 11 and Create follow-up 14. New columns are easiest to add at the end, where they shift nothing.
TemplateTableDeclaration featuresTable()
{
    // Owner is a link to Teams, not a person's name as in Release owner of the next table. The
    // three empty cells after Priority hold the places of Release, Owner and Customer requests;
    // leaving them out would push "High" into the Release column. The rows end at Notes, so the
    // button column has no cell.
    return { "Features",
        {
            { "Feature" },
            { "Status", Type::singleSelect, { "Idea", "Scoping", "Planned", "In progress", "Shipped" } },
            { "Priority", Type::singleSelect, { "P0", "P1", "P2", "P3" } },
            { "Release", Link { "Releases", 6, one, 1 } },
            { "Owner", Link { "Teams", 6, one, 1 } },
            { "Customer requests", Link { "Requests", 6, several, 1 } },
            { "Customer impact", Type::singleSelect, { "Low", "Medium", "High" } },
            { "Effort", Type::number },
            { "Target date", Type::date },
            { "Confidence", Type::number },
            { "Problem" },
            { "Success metric" },
            { "Notes" },
            { "Create follow-up", TemplateButtonDeclaration { "Follow Up" } },
        },
        {
            { "Saved view presets", "In progress", "P0", "", "", "", "High", "5", "2026-06-21", "85",
                "Teams need repeatable views for different workflows.", "Active users create at least two saved views.",
                "Needs final QA on filters." },
            { "Template gallery", "Planned", "P0", "", "", "", "High", "8", "2026-06-28", "80",
                "New users need useful starting points.", "30% of new projects start from a template.",
                "Requires seeded projects and start screen choices." },
            { "Calendar view polish", "Scoping", "P1", "", "", "", "Medium", "6", "2026-07-12", "70",
                "Date-based work is hard to scan in a grid.", "Calendar users return within seven days.",
                "Clarify multi-date behavior." },
            { "Bulk field editing", "Idea", "P2", "", "", "", "Medium", "7", "2026-07-30", "55",
                "Admins need to clean imported tables quickly.", "Reduce cleanup time after import.",
                "Needs design review." },
            { "Cloud project comments", "Planned", "P1", "", "", "", "High", "9", "2026-08-14", "65",
                "Collaborators need lightweight context on records.",
                "Commented records are resolved without Slack follow-up.", "Depends on cloud permissions." },
            { "AI column setup assistant", "Scoping", "P1", "", "", "", "High", "8", "2026-08-28", "60",
                "Users struggle to write useful AI prompts.", "First AI column succeeds without editing prompt twice.",
                "Prototype prompt examples." },
            { "Import cleanup suggestions", "Idea", "P2", "", "", "", "Medium", "5", "2026-09-08", "50",
                "Imported sheets often have mixed field types.", "Suggest correct field types on import.",
                "Needs privacy review." },
            { "Formula help panel", "Shipped", "P3", "", "", "", "Low", "3", "2026-05-28", "95",
                "Users need quick examples while writing formulas.", "Reduce formula syntax errors.",
                "Released in May build." },
        } };
}

// Column 6 is the far end of the Release link, column 4 of Features. The sample rows leave it
// empty, and featureLinks states the relation from the feature side alone. The target dates here
// are typed in and independent of those in Features: Template gallery and its June release share
// 2026-06-28, while Saved view presets in the same release is due on 2026-06-21.
TemplateTableDeclaration releasesTable()
{
    return { "Releases",
        {
            { "Release" },
            { "Status", Type::singleSelect, { "Planning", "Building", "Ready", "Shipped" } },
            { "Target date", Type::date },
            { "Theme" },
            { "Release owner" },
            { "Features", Link { "Features", 4, several, 1 } },
            { "Notes" },
        },
        {
            { "June workflow release", "Building", "2026-06-28", "Templates and saved views", "Juno Castell", "",
                "Focused on activation." },
            { "July planning release", "Planning", "2026-07-30", "Calendar and bulk editing", "Teo Lindqvist", "",
                "Scope still flexible." },
            { "Cloud collaboration beta", "Planning", "2026-08-28", "Shared projects and comments", "Ilse Marrow", "",
                "Private beta first." },
            { "May quality release", "Shipped", "2026-05-28", "Formula guidance and fixes", "Rosa Quill", "",
                "Already released." },
        } };
}

// Features is the last column, so the rows can simply stop after the Slack channel; the link needs
// no empty cell to hold its place, as it does in Releases, where Notes follows. Adding a column
// after Features would make that empty cell necessary.
TemplateTableDeclaration teamsTable()
{
    return { "Teams",
        {
            { "Team" },
            { "Lead" },
            { "Area", Type::singleSelect, { "Product", "Engineering", "Design", "Growth" } },
            { "Capacity", Type::number },
            { "Slack channel" },
            { "Features", Link { "Features", 5, several, 1 } },
        },
        {
            { "Core Product", "Juno Castell", "Product", "75", "#product" },
            { "Desktop Engineering", "Teo Lindqvist", "Engineering", "90", "#desktop" },
            { "Experience Design", "Rosa Quill", "Design", "65", "#design" },
            { "Growth", "Ilse Marrow", "Growth", "50", "#growth" },
        } };
}

// A request belongs to one feature, and a feature can gather several requests. Column 9 receives
// the summary and column 10 is the button that asks for it. Both lie beyond the last sample cell,
// so new projects start without summaries.
TemplateTableDeclaration requestsTable()
{
    // The select texts are used outside this table as well. flagUnplannedWork compares Importance
    // with "Low" and "Medium", and createFollowUp writes "Product team", "High" and "In-app
    // feedback". Renaming an option here has to be repeated there.
    return { "Requests",
        {
            { "Request" },
            { "Customer" },
            { "Segment", Type::singleSelect, { "Startup", "Agency", "Operations", "Product team", "Enterprise" } },
            { "Importance", Type::singleSelect, { "Low", "Medium", "High", "Critical" } },
            { "Date", Type::date },
            { "Feature", Link { "Features", 6, one, 1 } },
            { "Source", Type::singleSelect, { "Sales call", "Support", "Interview", "In-app feedback", "Community" } },
            { "Notes" },
            { "Request summary" },
            { "Summarize", TemplateButtonDeclaration { "Summarize" } },
        },
        {
            { "Save filtered views for exec reporting", "Northstar Ops", "Operations", "Critical", "2026-05-20", "",
                "Interview", "Needs weekly leadership view." },
            { "Start from a content calendar template", "BrightPath Tutoring", "Startup", "High", "2026-05-21", "",
                "Sales call", "Currently copies a spreadsheet by hand." },
            { "Roadmap board grouped by release", "Harbor Dental", "Product team", "High", "2026-05-22", "", "Support",
                "Wants launch planning in one place." },
            { "Drag tasks across calendar dates", "Vika Studio", "Agency", "Medium", "2026-05-23", "", "Community",
                "Asked after campaign planning demo." },
            { "Change many field types after import", "Acme AS", "Operations", "High", "2026-05-24", "", "Support",
                "CSV import creates cleanup work." },
            { "Comment on a cloud record", "Nordic Labs", "Enterprise", "Critical", "2026-05-25", "", "Interview",
                "Needs shared review before rollout." },
            { "Suggest AI prompts from field names", "Green Valley Fitness", "Startup", "High", "2026-05-26", "",
                "In-app feedback", "Wants less prompt writing." },
            { "Clean up messy imported dates", "Oak Bean Cafe", "Operations", "Medium", "2026-05-27", "", "Sales call",
                "Dates arrive in mixed formats." },
            { "Show examples while writing formulas", "Bloom Branch", "Agency", "Low", "2026-05-10", "", "Support",
                "Already covered in May release." },
            { "Template for inventory reorder work", "Supply House Co", "Operations", "High", "2026-06-01", "",
                "Sales call", "Needs stock and supplier links." },
        } };
}

// Release, then Owner, then Customer requests of every feature, in record order.
QList<TemplateLinkGroup> featureLinks()
{
    // Records are matched by the exact text of their first cell, so a renamed feature has to be
    // changed in all three groups. In the last group each of the ten sample requests appears
    // exactly once, which keeps to the rule that a request has one feature; Template gallery and
    // Calendar view polish take two each.
    return {
        { "Features", 4,
            {
                { "Saved view presets", { "June workflow release" } },
                { "Template gallery", { "June workflow release" } },
                { "Calendar view polish", { "July planning release" } },
                { "Bulk field editing", { "July planning release" } },
                { "Cloud project comments", { "Cloud collaboration beta" } },
                { "AI column setup assistant", { "Cloud collaboration beta" } },
                { "Import cleanup suggestions", { "Cloud collaboration beta" } },
                { "Formula help panel", { "May quality release" } },
            } },
        { "Features", 5,
            {
                { "Saved view presets", { "Core Product" } },
                { "Template gallery", { "Growth" } },
                { "Calendar view polish", { "Experience Design" } },
                { "Bulk field editing", { "Desktop Engineering" } },
                { "Cloud project comments", { "Desktop Engineering" } },
                { "AI column setup assistant", { "Core Product" } },
                { "Import cleanup suggestions", { "Desktop Engineering" } },
                { "Formula help panel", { "Experience Design" } },
            } },
        { "Features", 6,
            {
                { "Saved view presets", { "Save filtered views for exec reporting" } },
                { "Template gallery",
                    { "Start from a content calendar template", "Template for inventory reorder work" } },
                { "Calendar view polish", { "Roadmap board grouped by release", "Drag tasks across calendar dates" } },
                { "Bulk field editing", { "Change many field types after import" } },
                { "Cloud project comments", { "Comment on a cloud record" } },
                { "AI column setup assistant", { "Suggest AI prompts from field names" } },
                { "Import cleanup suggestions", { "Clean up messy imported dates" } },
                { "Formula help panel", { "Show examples while writing formulas" } },
            } },
    };
}

// All features by priority and date, the roadmap board and the target calendar.
QList<SheetView> featureViews(const TemplateBlueprint& blueprint)
{
    const auto fields = [&](const QList<qint64>& columns) { return blueprint.fieldIDs(u"Features", columns); };
    // Priority decides first and the target date orders features of equal priority. Saved view
    // presets (P0, 2026-06-21) comes before Template gallery (P0, 2026-06-28), and Bulk field
    // editing (P2, 2026-07-30) comes after every P1 feature, although two of those are due later.
    SheetView all = makeTemplateView("All features", SheetViewType::grid, TemplateViewDefault::yes, {},
        { { 3, ViewSortDirection::ascending }, { 9, ViewSortDirection::ascending } });
    SheetView board = makeTemplateView("Roadmap board", SheetViewType::kanban, TemplateViewDefault::no);
    board.kanban.groupFieldID = blueprint.fieldID(u"Features", 2);
    // Status is left out because the board columns already show it. Target date stays in, as the
    // board gives no other sign of it.
    board.kanban.visibleFieldIDs = fields({ 3, 4, 5, 7, 8, 9, 10 });
    SheetView calendar = makeTemplateView("Target calendar", SheetViewType::calendar, TemplateViewDefault::no);
    calendar.calendar.startDateFieldID = blueprint.fieldID(u"Features", 9);
    calendar.calendar.colorFieldID = blueprint.fieldID(u"Features", 2);
    // Here it is Target date, column 9, that is left out, since the day a feature stands on shows
    // it. Status is listed even though it also sets the colour, so it can be read as text.
    calendar.calendar.visibleFieldIDs = fields({ 2, 3, 4, 5, 7, 8, 10 });
    // The order matters to makeTemplateModel, which takes the opening view by its index: the board
    // has to stay second.
    return { all, board, calendar };
}

// Runs from the Summarize button in column 10 and gives the AI steps column 9, Request summary,
// along with the prompt. Notes, column 8, is only read, so the customer's own wording and the
// summary stay in separate fields.
Automation summarizeRequest(const TemplateBlueprint& blueprint)
{
    const QUuid requests = blueprint.tableID(u"Requests");
    const auto field = [&](qint64 column) { return blueprint.fieldToken(u"Requests", column); };
    // The text holds tokens, not values, and so fits whichever request is being summarized. Date
    // (5) and Feature (6) are skipped, which is why the numbers jump from 4 to 7.
    const QString prompt
        = "Clean up this customer request into a short structured summary with problem, urgency, and suggested next "
          "step.\n\nRequest: "
        + field(1) + "\nCustomer: " + field(2) + "\nSegment: " + field(3) + "\nImportance: " + field(4)
        + "\nSource: " + field(7) + "\nNotes: " + field(8);
    return makeTemplateAutomation("Summarize customer request", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, requests, blueprint.fieldID(u"Requests", 10)),
        makeTemplateAISteps(prompt, requests, blueprint.fieldID(u"Requests", 9)), 0);
}

// Looks for requests that matter but have no feature yet. It is delivered switched off and, having
// no button, passes no trigger field.
Automation flagUnplannedWork(const TemplateBlueprint& blueprint)
{
    const QUuid importance = blueprint.fieldID(u"Requests", 4);
    const auto field = [&](qint64 column) { return blueprint.fieldToken(u"Requests", column); };
    // Important is expressed by exclusion: with all conditions holding, an Importance of "High" or
    // "Critical" is what remains. The isNotEmpty test is needed because an empty value also
    // differs from "Low" and "Medium". An option added to Importance later would count as
    // important too, unless it gets its own notEquals line.
    return makeTemplateAutomation("Flag high-importance unplanned work", TemplateAutomationState::disabled,
        makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, blueprint.tableID(u"Requests"),
            std::nullopt,
            { { importance, ViewFilterOperation::isNotEmpty, {} },
                { importance, ViewFilterOperation::notEquals, "Low" },
                { importance, ViewFilterOperation::notEquals, "Medium" },
                { blueprint.fieldID(u"Requests", 6), ViewFilterOperation::isEmpty, {} } }),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt,
            "High-importance request needs a feature: " + field(1) + " from " + field(2) + ".") },
        1);
}

Automation createFollowUp(const TemplateBlueprint& blueprint)
{
    // The mappings name Requests fields; their tokens read the pressed feature. No mapping
    // fills Feature: the follow-up is not linked to the feature it came from.
    const auto request = [&](qint64 column) { return blueprint.fieldID(u"Requests", column); };
    const auto feature = [&](qint64 column) { return blueprint.fieldToken(u"Features", column); };
    // Pressing the button on Template gallery describes a request named "Follow up: Template
    // gallery". The date is the one token written by hand, because it stands for no field; the
    // others come from fieldToken. With Importance "High" and Feature left empty, the new request
    // meets the conditions of flagUnplannedWork, so switching that automation on makes it cover
    // these follow-ups as well.
    const QList<TemplateMapping> mappings {
        { request(1), "Follow up: " + feature(1) },
        { request(2), "Internal" },
        { request(3), "Product team" },
        { request(4), "High" },
        { request(5), "{{today}}" },
        { request(7), "In-app feedback" },
        { request(8), "Follow up on " + feature(1) + " for " + feature(5) + ". Problem: " + feature(11) },
    };
    // The trigger and the step name different tables: the pressed button is column 14 of Features,
    // while the record is created in Requests. The last argument, 2, is this automation's place in
    // the list in makeTemplateModel, just as 0 and 1 are for the other two.
    return makeTemplateAutomation("Create feature follow-up", TemplateAutomationState::enabled,
        makeTemplateTrigger(
            AutomationTriggerKind::buttonClick, blueprint.tableID(u"Features"), blueprint.fieldID(u"Features", 14)),
        { makeTemplateStep(
            AutomationActionKind::createRecord, blueprint.tableID(u"Requests"), std::nullopt, {}, mappings) },
        2);
}

} // namespace productRoadmap
} // namespace

TemplateModel ProductRoadmapTemplate::makeTemplateModel()
{
    using namespace productRoadmap;
    // All later calls take their IDs from this one blueprint, so it is made first and passed
    // around by reference.
    const TemplateBlueprint blueprint({ featuresTable(), releasesTable(), teamsTable(), requestsTable() });
    // Kept in a variable because the Features sheet needs the list and also the ID of one view in
    // it.
    const QList<SheetView> views = featureViews(blueprint);
    // Index 1 is the Roadmap board, so the Features sheet opens there instead of on the default
    // grid. The other sheets pass no views of their own.
    return assembleTemplateModel("Product Roadmap",
        { blueprint.makeSheet(u"Features", views, views[1].id), blueprint.makeSheet(u"Releases"),
            blueprint.makeSheet(u"Teams"), blueprint.makeSheet(u"Requests") },
        0, { summarizeRequest(blueprint), flagUnplannedWork(blueprint), createFollowUp(blueprint) },
        blueprint.makeLinks(featureLinks()));
}

} // namespace zavovoz
