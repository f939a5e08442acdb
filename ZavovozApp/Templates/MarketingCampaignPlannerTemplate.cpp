/*
 * Builds the starter project for planning marketing campaigns: linked tables with sample rows, the
 * views on them, and automations started by a button or a condition. The table functions declare
 * columns and rows as plain text, and one TemplateBlueprint made from them turns a table name and
 * a column number into the IDs that views, automations and links need. Relations between rows are
 * kept out of the rows and listed in linkGroups, which names records by their first cell. Columns
 * are addressed by position, so the declared order, the column constants and the link declarations
 * have to change together. makeTemplateModel runs the whole sequence.
 */
#include "Templates/MarketingCampaignPlannerTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace marketingPlanner {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
using Button = TemplateButtonDeclaration;

// Each of these strings is the declared name of a table and also the key for later lookups in the
// blueprint, so a rename here reaches both. The names budget and channels exist again as column
// numbers inside campaign: unqualified budget is the table, campaign::budget is column 6 of
// Campaigns.
const QString campaigns = QStringLiteral("Campaigns");
const QString assets = QStringLiteral("Assets");
const QString channels = QStringLiteral("Channels");
const QString budget = QStringLiteral("Budget");

// Columns of the fields that views and automations name.
namespace campaign {
// Columns count from 1 in the order campaignsTable declares them. The jump from 9 to 12 is the two
// link columns Assets (10) and Budget items (11), which no view or automation uses. A column
// inserted before Results would shift results, brief, draftBrief and createAsset by one, and the
// compiler would not notice.
constexpr qint64 name = 1, status = 2, owner = 3, startDate = 4, launchDate = 5, budget = 6, spend = 7, goal = 8,
                 channels = 9, results = 12, brief = 13, draftBrief = 14, createAsset = 15;
}
namespace asset {
// The gaps at 4 and 7 are the links Campaign and Channel. linkGroups and the link declarations of
// the other tables write those positions as bare numbers, so they have to be searched for by hand
// when a column moves.
constexpr qint64 name = 1, type = 2, status = 3, owner = 5, dueDate = 6, notes = 9;
}
namespace budgetLine {
constexpr qint64 name = 1, planned = 4, actual = 5, status = 7;
}

// A link column names the other table and the column there that points back. Channels is column 9
// here and points to column 5 of Channels, whose own declaration points back to column 9 of
// Campaigns. If one end moves, the number at the other end has to follow.
TemplateTableDeclaration campaignsTable()
{
    // Cells are matched to columns by position and are text for every type, numbers and dates
    // included. The three empty strings before the last cell hold the places of Channels, Assets
    // and Budget items; without them the Results text would land in column 9. The row stops at
    // column 12, so the brief and the two buttons get no sample value.
    return { campaigns,
        { { "Campaign" }, { "Status", Type::singleSelect, { "Planning", "In production", "Live", "Complete" } },
            { "Owner" }, { "Start date", Type::date }, { "Launch date", Type::date }, { "Budget", Type::number },
            { "Spend", Type::number }, { "Goal" }, { "Channels", Link { channels, 5, TemplateLinkCount::several } },
            { "Assets", Link { assets, 4, TemplateLinkCount::several } },
            { "Budget items", Link { budget, 2, TemplateLinkCount::several } }, { "Results" }, { "Campaign brief" },
            { "Draft brief", Button { "Brief" } }, { "Create asset", Button { "Asset" } } },
        {
            { "Template Gallery Launch", "In production", "Ilse Marrow", "2026-06-03", "2026-06-18", "18000", "7400",
                "Drive new projects from ready-made templates.", "", "", "", "Waiting on launch week data." },
            { "Product Roadmap Webinar", "Planning", "Teo Lindqvist", "2026-06-12", "2026-06-25", "9500", "2200",
                "Generate qualified roadmap workflow leads.", "", "", "", "Registration page in draft." },
            { "Inventory Ops Campaign", "Live", "Juno Castell", "2026-05-20", "2026-06-10", "7200", "6900",
                "Reach operators tracking supplies in spreadsheets.", "", "", "", "CTR is above target." },
            { "Agency Content Sprint", "Complete", "Rosa Quill", "2026-05-01", "2026-05-22", "5600", "5400",
                "Show agencies how to plan client content.", "", "", "", "Generated 42 trial signups." },
        } };
}

// The asset pages live on an example documentation host; only the paths carry meaning.
QString assetURL(const char* path) { return QStringLiteral("https://docs.example.com/assets/") + QLatin1String(path); }

// An asset belongs to one campaign and one channel, while the opposite columns in those tables
// allow several assets. The pairs are column 4 with Campaigns column 10, and column 7 with
// Channels column 6.
TemplateTableDeclaration assetsTable()
{
    // The empty fourth and seventh cells keep the places of the Campaign and Channel links.
    // Approved is a checkbox of its own, separate from the "Approved" option of Status: in the
    // sample rows it is "true" exactly where Status is "Published". Type and Status texts have to
    // match an option spelled in the column declaration, and createAssetAutomation relies on two
    // of them.
    return { assets,
        { { "Asset" },
            { "Type", Type::singleSelect, { "Landing page", "Email", "Ad", "Social post", "Video", "One-pager" } },
            { "Status", Type::singleSelect, { "Brief", "Draft", "Review", "Approved", "Published" } },
            { "Campaign", Link { campaigns, 10, TemplateLinkCount::one } }, { "Owner" }, { "Due date", Type::date },
            { "Channel", Link { channels, 6, TemplateLinkCount::one } }, { "URL", Type::url }, { "Notes" },
            { "Approved", Type::boolean } },
        {
            { "Template gallery page update", "Landing page", "Review", "", "Rosa Quill", "2026-06-07", "",
                assetURL("template-gallery-page"), "Needs mobile polish.", "false" },
            { "Launch announcement email", "Email", "Draft", "", "Juno Castell", "2026-06-10", "",
                assetURL("template-email"), "Add screenshots after build.", "false" },
            { "Template carousel ads", "Ad", "Brief", "", "Ilse Marrow", "2026-06-12", "", assetURL("template-ads"),
                "Need six variants.", "false" },
            { "Roadmap webinar invite", "Email", "Draft", "", "Teo Lindqvist", "2026-06-14", "",
                assetURL("webinar-invite"), "Confirm speaker bio.", "false" },
            { "Roadmap registration page", "Landing page", "Review", "", "Rosa Quill", "2026-06-15", "",
                assetURL("webinar-page"), "Awaiting final agenda.", "false" },
            { "Inventory workflow short demo", "Video", "Published", "", "Rosa Quill", "2026-05-26", "",
                assetURL("inventory-demo"), "Performing well on LinkedIn.", "true" },
            { "Inventory checklist ad", "Ad", "Published", "", "Ilse Marrow", "2026-05-27", "",
                assetURL("inventory-ad"), "Low CPL.", "true" },
            { "Agency content planner post", "Social post", "Published", "", "Juno Castell", "2026-05-10", "",
                assetURL("agency-post"), "Top organic post in May.", "true" },
            { "Agency one-pager", "One-pager", "Published", "", "Teo Lindqvist", "2026-05-13", "",
                assetURL("agency-one-pager"), "Useful in sales follow-up.", "true" },
        } };
}

// Campaigns and channels are linked many to many, so both ends say several. No link group starts
// from this table: its two link columns are the far ends of pairs that linkGroups lists from
// Campaigns and Assets.
TemplateTableDeclaration channelsTable()
{
    return { channels,
        { { "Channel" }, { "Audience" }, { "Owner" },
            { "Cost model", Type::singleSelect, { "Organic", "CPC", "CPM", "Fixed" } },
            { "Campaigns", Link { campaigns, 9, TemplateLinkCount::several } },
            { "Assets", Link { assets, 7, TemplateLinkCount::several } }, { "Notes" } },
        {
            { "Website", "Visitors evaluating Zavovoz", "Rosa Quill", "Organic", "", "", "Use for template proof." },
            { "Email", "Trial users and subscribers", "Juno Castell", "Organic", "", "", "Segment by use case." },
            { "LinkedIn Ads", "Ops and product leaders", "Ilse Marrow", "CPC", "", "",
                "Use narrow job-title targeting." },
            { "Webinar", "Product teams", "Teo Lindqvist", "Fixed", "", "", "Partner co-promotion planned." },
            { "Organic social", "Founders and operators", "Juno Castell", "Organic", "", "", "Repurpose screenshots." },
        } };
}

// Budget and Spend of a campaign are typed numbers, not sums of these lines. Template Gallery
// Launch shows a Spend of 7400, while the Actual values of its three lines add up to 1800 + 4100 +
// 320 = 6220. Changing a line here therefore leaves the campaign row as it was.
TemplateTableDeclaration budgetTable()
{
    return { budget,
        { { "Line item" }, { "Campaign", Link { campaigns, 11, TemplateLinkCount::one } },
            { "Category", Type::singleSelect, { "Creative", "Media", "Event", "Research", "Tools" } },
            { "Planned", Type::number }, { "Actual", Type::number }, { "Vendor" },
            { "Status", Type::singleSelect, { "Planned", "Committed", "Paid" } }, { "Notes" } },
        {
            { "Template screenshots", "", "Creative", "2600", "1800", "Internal", "Committed",
                "Design time and edits." },
            { "LinkedIn launch ads", "", "Media", "9000", "4100", "LinkedIn", "Committed", "Monitor CPL daily." },
            { "Email QA tool", "", "Tools", "400", "320", "Litmus", "Paid", "One-month campaign subscription." },
            { "Webinar hosting", "", "Event", "1800", "0", "Zoom", "Planned", "Confirm attendee cap." },
            { "Webinar speaker prep", "", "Creative", "2200", "900", "Internal", "Committed", "Includes slides." },
            { "Inventory video edits", "", "Creative", "2100", "2050", "ClipWorks", "Paid", "Final invoice received." },
            { "Inventory paid social", "", "Media", "5100", "4850", "LinkedIn", "Paid", "Extend if CPL stays low." },
            { "Agency one-pager design", "", "Creative", "1600", "1550", "Internal", "Paid", "Completed." },
        } };
}

// Each relation is listed from one end only: campaigns to channels, assets to campaigns, assets to
// channels and budget lines to campaigns. Listing the opposite end too would state the same pair
// twice.
QList<TemplateLinkGroup> linkGroups()
{
    // A group holds the table, its link column and, for each record, the records it points to.
    // Both sides are named by the exact text of the first cell, so renaming a sample row means
    // renaming it here as well, and first cells have to stay unique within a table. The bare
    // numbers are Campaign (4) and Channel (7) in Assets and Campaign (2) in Budget. Columns
    // declared with TemplateLinkCount::one get a single name.
    return {
        { campaigns, campaign::channels,
            {
                { "Template Gallery Launch", { "Website", "Email", "LinkedIn Ads", "Organic social" } },
                { "Product Roadmap Webinar", { "Email", "Webinar", "Organic social" } },
                { "Inventory Ops Campaign", { "Website", "LinkedIn Ads", "Organic social" } },
                { "Agency Content Sprint", { "Website", "Email", "Organic social" } },
            } },
        { assets, 4,
            {
                { "Template gallery page update", { "Template Gallery Launch" } },
                { "Launch announcement email", { "Template Gallery Launch" } },
                { "Template carousel ads", { "Template Gallery Launch" } },
                { "Roadmap webinar invite", { "Product Roadmap Webinar" } },
                { "Roadmap registration page", { "Product Roadmap Webinar" } },
                { "Inventory workflow short demo", { "Inventory Ops Campaign" } },
                { "Inventory checklist ad", { "Inventory Ops Campaign" } },
                { "Agency content planner post", { "Agency Content Sprint" } },
                { "Agency one-pager", { "Agency Content Sprint" } },
            } },
        { assets, 7,
            {
                { "Template gallery page update", { "Website" } },
                { "Launch announcement email", { "Email" } },
                { "Template carousel ads", { "LinkedIn Ads" } },
                { "Roadmap webinar invite", { "Email" } },
                { "Roadmap registration page", { "Webinar" } },
                { "Inventory workflow short demo", { "Organic social" } },
                { "Inventory checklist ad", { "LinkedIn Ads" } },
                { "Agency content planner post", { "Organic social" } },
                { "Agency one-pager", { "Website" } },
            } },
        { budget, 2,
            {
                { "Template screenshots", { "Template Gallery Launch" } },
                { "LinkedIn launch ads", { "Template Gallery Launch" } },
                { "Email QA tool", { "Template Gallery Launch" } },
                { "Webinar hosting", { "Product Roadmap Webinar" } },
                { "Webinar speaker prep", { "Product Roadmap Webinar" } },
                { "Inventory video edits", { "Inventory Ops Campaign" } },
                { "Inventory paid social", { "Inventory Ops Campaign" } },
                { "Agency one-pager design", { "Agency Content Sprint" } },
            } },
    };
}

// Campaigns open on the launch calendar.
SpreadsheetSheet campaignsSheet(const TemplateBlueprint& blueprint)
{
    const auto field = [&](qint64 column) { return blueprint.fieldID(campaigns, column); };
    const SheetView all = makeTemplateView(QStringLiteral("All campaigns"), SheetViewType::grid,
        TemplateViewDefault::yes, {}, { TemplateSort { campaign::launchDate } });
    SheetView calendar
        = makeTemplateView(QStringLiteral("Launch calendar"), SheetViewType::calendar, TemplateViewDefault::no);
    // The calendar places a campaign by its launch date, although the table has a Start date
    // column too: Template Gallery Launch appears on 2026-06-18, not on 2026-06-03. The launch
    // date is left out of the visible fields below, since the position already shows it.
    calendar.calendar.startDateFieldID = field(campaign::launchDate);
    calendar.calendar.colorFieldID = field(campaign::status);
    for (qint64 column :
        { campaign::status, campaign::owner, campaign::budget, campaign::spend, campaign::goal, campaign::results })
        calendar.calendar.visibleFieldIDs.append(field(column));
    SheetView board
        = makeTemplateView(QStringLiteral("Campaign board"), SheetViewType::kanban, TemplateViewDefault::no);
    // The board makes its columns from Status, so Status is missing from the card fields below,
    // while both dates are listed because nothing else on the board shows them.
    board.kanban.groupFieldID = field(campaign::status);
    for (qint64 column : { campaign::owner, campaign::startDate, campaign::launchDate, campaign::budget,
             campaign::spend, campaign::goal })
        board.kanban.visibleFieldIDs.append(field(column));
    // The braces copy the views, so their fields have to be set before this call. The copies keep
    // their IDs, which lets calendar.id pick the opening view from the list even though the grid
    // is the one marked as default.
    return blueprint.makeSheet(campaigns, { all, calendar, board }, calendar.id);
}

// Runs from the Draft brief button in column 14 and hands the Campaign brief field, column 13, to
// the AI steps together with the prompt. The two are neighbours with similar names, and swapping
// them would point the trigger at a text field.
Automation draftBriefAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(campaigns, column); };
    // The prompt is assembled once, when the template is built, and carries field tokens instead
    // of values, so the same text serves every campaign. Spend, Assets and Budget items are not
    // part of it.
    const QString prompt = QStringLiteral("Draft a compact campaign brief with audience, promise, assets needed, and "
                                          "next steps.\n\nCampaign: ")
        + token(campaign::name) + QStringLiteral("\nStatus: ") + token(campaign::status) + QStringLiteral("\nOwner: ")
        + token(campaign::owner) + QStringLiteral("\nStart date: ") + token(campaign::startDate)
        + QStringLiteral("\nLaunch date: ") + token(campaign::launchDate) + QStringLiteral("\nBudget: ")
        + token(campaign::budget) + QStringLiteral("\nGoal: ") + token(campaign::goal) + QStringLiteral("\nChannels: ")
        + token(campaign::channels) + QStringLiteral("\nResults/notes: ") + token(campaign::results);
    return makeTemplateAutomation(QStringLiteral("Draft campaign brief"), TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, blueprint.tableID(campaigns),
            blueprint.fieldID(campaigns, campaign::draftBrief)),
        makeTemplateAISteps(prompt, blueprint.tableID(campaigns), blueprint.fieldID(campaigns, campaign::brief)), 0);
}

// The button sits in Campaigns but the new record goes to Assets, so two lambdas keep the tables
// apart: target gives field IDs of Assets, token gives placeholders for fields of Campaigns.
// Mixing them up would still compile, because both take a plain column number.
Automation createAssetAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(campaigns, column); };
    const auto target = [&](qint64 column) { return blueprint.fieldID(assets, column); };
    // For Template Gallery Launch the mappings describe an asset called "Asset for Template
    // Gallery Launch", owned by Ilse Marrow and due on the launch date, 2026-06-18. "One-pager"
    // and "Brief" are options of Type and Status in assetsTable and have to be renamed together
    // with them. Campaign, Channel, URL and Approved have no mapping.
    const QList<TemplateMapping> mappings {
        { target(asset::name), QStringLiteral("Asset for ") + token(campaign::name) },
        { target(asset::type), QStringLiteral("One-pager") },
        { target(asset::status), QStringLiteral("Brief") },
        { target(asset::owner), token(campaign::owner) },
        { target(asset::dueDate), token(campaign::launchDate) },
        { target(asset::notes),
            QStringLiteral("Create asset for ") + token(campaign::name) + QStringLiteral(". Goal: ")
                + token(campaign::goal) },
    };
    return makeTemplateAutomation(QStringLiteral("Create missing asset task"), TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, blueprint.tableID(campaigns),
            blueprint.fieldID(campaigns, campaign::createAsset)),
        { makeTemplateStep(AutomationActionKind::createRecord, blueprint.tableID(assets), std::nullopt, {}, mappings) },
        1);
}

Automation overBudgetAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(budget, column); };
    // Actual is compared with the fixed limit 5000, and Planned appears only in the message. The
    // comparison is strict: 5000 does not pass, 5001 does. The largest Actual among the sample
    // lines is 4850, so none of them passes the first condition.
    const QList<TemplateCondition> conditions {
        { blueprint.fieldID(budget, budgetLine::actual), ViewFilterOperation::greaterThan, QStringLiteral("5000") },
        { blueprint.fieldID(budget, budgetLine::status), ViewFilterOperation::notEquals, QStringLiteral("Paid") },
    };
    const QString message = QStringLiteral("Budget item needs review: ") + token(budgetLine::name)
        + QStringLiteral(" actual ") + token(budgetLine::actual) + QStringLiteral(" vs planned ")
        + token(budgetLine::planned) + QStringLiteral(".");
    // This automation is delivered switched off, unlike the two button ones. It has no trigger
    // field, since it watches whole records of Budget instead of a pressed button.
    return makeTemplateAutomation(QStringLiteral("Flag over-budget items"), TemplateAutomationState::disabled,
        makeTemplateTrigger(
            AutomationTriggerKind::recordMatchesConditions, blueprint.tableID(budget), std::nullopt, conditions),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt, message) }, 2);
}

} // namespace marketingPlanner
} // namespace

TemplateModel MarketingCampaignPlannerTemplate::makeTemplateModel()
{
    using namespace marketingPlanner;
    // The blueprint has to exist before anything else, because sheets, automations and links all
    // take their IDs from it. Sharing one instance is what makes a field ID in a view and in an
    // automation mean the same column.
    const TemplateBlueprint blueprint({ campaignsTable(), assetsTable(), channelsTable(), budgetTable() });
    const QList<SpreadsheetSheet> sheets {
        campaignsSheet(blueprint),
        blueprint.makeSheet(assets),
        blueprint.makeSheet(channels),
        blueprint.makeSheet(budget),
    };
    // The order matches the last argument each function passes to makeTemplateAutomation: 0, 1 and
    // 2. Keep both in step when adding or moving an automation.
    const QList<Automation> automations {
        draftBriefAutomation(blueprint),
        createAssetAutomation(blueprint),
        overBudgetAutomation(blueprint),
    };
    return assembleTemplateModel(
        QStringLiteral("Marketing Campaign Planner"), sheets, 0, automations, blueprint.makeLinks(linkGroups()));
}

} // namespace zavovoz
