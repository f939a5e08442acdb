// The marketing campaign planner as created in a real library and read back: its tables,
// views, automations and record links.

#include "TemplateExpectations.h"

#include "Templates/BuiltInProjectTemplates.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace marketingCampaignPlannerTemplate {
namespace {

using T = SheetColumnType;

// Option lists are keyed by field position counted from 1, so key 2 under Campaigns is Status, and
// keys 3 and 7 under Budget are Category and Status. The number after the fields is the record
// count: 4 campaigns, 9 assets, 5 channels and 8 budget items, which agrees with the records named
// in expectedLinks. A field inserted before a single select shifts its position, so its key has to
// move too.
const QList<ExpectedTable> expectedTables {
    { "Campaigns",
        { { "Campaign", T::text }, { "Status", T::singleSelect }, { "Owner", T::text }, { "Start date", T::date },
            { "Launch date", T::date }, { "Budget", T::number }, { "Spend", T::number }, { "Goal", T::text },
            { "Channels", T::linkedRecord }, { "Assets", T::linkedRecord }, { "Budget items", T::linkedRecord },
            { "Results", T::text }, { "Campaign brief", T::text }, { "Draft brief", T::button },
            { "Create asset", T::button } },
        4, { { 2, { "Planning", "In production", "Live", "Complete" } } } },
    { "Assets",
        { { "Asset", T::text }, { "Type", T::singleSelect }, { "Status", T::singleSelect },
            { "Campaign", T::linkedRecord }, { "Owner", T::text }, { "Due date", T::date },
            { "Channel", T::linkedRecord }, { "URL", T::url }, { "Notes", T::text }, { "Approved", T::boolean } },
        9,
        { { 2, { "Landing page", "Email", "Ad", "Social post", "Video", "One-pager" } },
            { 3, { "Brief", "Draft", "Review", "Approved", "Published" } } } },
    { "Channels",
        { { "Channel", T::text }, { "Audience", T::text }, { "Owner", T::text }, { "Cost model", T::singleSelect },
            { "Campaigns", T::linkedRecord }, { "Assets", T::linkedRecord }, { "Notes", T::text } },
        5, { { 4, { "Organic", "CPC", "CPM", "Fixed" } } } },
    { "Budget",
        { { "Line item", T::text }, { "Campaign", T::linkedRecord }, { "Category", T::singleSelect },
            { "Planned", T::number }, { "Actual", T::number }, { "Vendor", T::text }, { "Status", T::singleSelect },
            { "Notes", T::text } },
        8,
        { { 3, { "Creative", "Media", "Event", "Research", "Tools" } }, { 7, { "Planned", "Committed", "Paid" } } } },
};

// Eight rows make four pairs, because each link is stated from both of its ends: table, field,
// target table, field on the far side. The flag tells whether one record may hold several links.
// Assets to Campaign is false and Campaigns to Assets is true, which is one-to-many; Campaigns and
// Channels are true both ways, which is many-to-many. Renaming a link field changes its own row
// and its partner's.
const QList<ExpectedLinkField> expectedLinkFields {
    { "Campaigns", "Channels", "Channels", "Campaigns", true },
    { "Campaigns", "Assets", "Assets", "Campaign", true },
    { "Campaigns", "Budget items", "Budget", "Campaign", true },
    { "Assets", "Campaign", "Campaigns", "Assets", false },
    { "Assets", "Channel", "Channels", "Assets", false },
    { "Channels", "Campaigns", "Campaigns", "Channels", true },
    { "Channels", "Assets", "Assets", "Channel", true },
    { "Budget", "Campaign", "Campaigns", "Budget items", false },
};

// Views refer to fields by name, since identifiers differ between two creations. The grid carries
// the default flag, yet expectProject passes "Launch calendar" as a separate name, so the two
// roles must not be merged. The calendar is placed by Launch date and the board is grouped by
// Status, and neither repeats that field in its own field list, though the calendar does show the
// Status it is coloured by.
const QList<ExpectedView> campaignViews {
    { .name = "All campaigns", .type = SheetViewType::grid, .isDefault = true, .ascendingSorts = { "Launch date" } },
    { .name = "Launch calendar",
        .type = SheetViewType::calendar,
        .calendarStart = "Launch date",
        .calendarColor = "Status",
        .calendarFields = { "Status", "Owner", "Budget", "Spend", "Goal", "Results" } },
    { .name = "Campaign board",
        .type = SheetViewType::kanban,
        .kanbanGroup = "Status",
        .kanbanFields = { "Owner", "Start date", "Launch date", "Budget", "Spend", "Goal" } },
};

// The order of actions matters in the first automation: the AI step has to run before the update
// that stores {answer} in Campaign brief. Button automations name their button field and have no
// conditions; the third one has no field and two conditions instead, and is switched off. An
// Actual of exactly 5000 fails greaterThan, while 5001 passes. "One-pager" and "Brief" must stay
// labels of the Type and Status options of Assets, or the created record would carry an unknown
// choice.
const QList<ExpectedAutomationSetup> expectedAutomations {
    { "Draft campaign brief", true, AutomationTriggerKind::buttonClick, "Campaigns", "Draft brief", {},
        { { .kind = AutomationActionKind::useAI,
              .valueTemplate
              = "Draft a compact campaign brief with audience, promise, assets needed, and next steps.\n\n"
                "Campaign: {Campaign}\nStatus: {Status}\nOwner: {Owner}\nStart date: {Start date}\n"
                "Launch date: {Launch date}\nBudget: {Budget}\nGoal: {Goal}\nChannels: {Channels}\n"
                "Results/notes: {Results}" },
            { .kind = AutomationActionKind::updateField,
                .targetTable = "Campaigns",
                .targetField = "Campaign brief",
                .valueTemplate = "{answer}" } } },
    { "Create missing asset task", true, AutomationTriggerKind::buttonClick, "Campaigns", "Create asset", {},
        { { .kind = AutomationActionKind::createRecord,
            .targetTable = "Assets",
            .mappings = { { "Asset", "Asset for {Campaign}" }, { "Type", "One-pager" }, { "Status", "Brief" },
                { "Owner", "{Owner}" }, { "Due date", "{Launch date}" },
                { "Notes", "Create asset for {Campaign}. Goal: {Goal}" } } } } },
    { "Flag over-budget items", false, AutomationTriggerKind::recordMatchesConditions, "Budget", {},
        { { "Actual", ViewFilterOperation::greaterThan, "5000" },
            { "Status", ViewFilterOperation::notEquals, "Paid" } },
        { { .kind = AutomationActionKind::showNotification,
            .valueTemplate = "Budget item needs review: {Line item} actual {Actual} vs planned {Planned}." } } },
};

// These campaign names are both record names and link targets in expectedLinks, so a single
// constant keeps the two directions spelled alike.
const char* const gallery = "Template Gallery Launch";
const char* const webinar = "Product Roadmap Webinar";
const char* const inventory = "Inventory Ops Campaign";
const char* const agency = "Agency Content Sprint";

// Every forward list as written, then the mirrored side.
const QList<ExpectedLinks> expectedLinks {
    { "Campaigns", "Channels", gallery, { "Website", "Email", "LinkedIn Ads", "Organic social" } },
    { "Campaigns", "Channels", webinar, { "Email", "Webinar", "Organic social" } },
    { "Campaigns", "Channels", inventory, { "Website", "LinkedIn Ads", "Organic social" } },
    { "Campaigns", "Channels", agency, { "Website", "Email", "Organic social" } },
    { "Assets", "Campaign", "Template gallery page update", { gallery } },
    { "Assets", "Campaign", "Launch announcement email", { gallery } },
    { "Assets", "Campaign", "Template carousel ads", { gallery } },
    { "Assets", "Campaign", "Roadmap webinar invite", { webinar } },
    { "Assets", "Campaign", "Roadmap registration page", { webinar } },
    { "Assets", "Campaign", "Inventory workflow short demo", { inventory } },
    { "Assets", "Campaign", "Inventory checklist ad", { inventory } },
    { "Assets", "Campaign", "Agency content planner post", { agency } },
    { "Assets", "Campaign", "Agency one-pager", { agency } },
    { "Assets", "Channel", "Template gallery page update", { "Website" } },
    { "Assets", "Channel", "Launch announcement email", { "Email" } },
    { "Assets", "Channel", "Template carousel ads", { "LinkedIn Ads" } },
    { "Assets", "Channel", "Roadmap webinar invite", { "Email" } },
    { "Assets", "Channel", "Roadmap registration page", { "Webinar" } },
    { "Assets", "Channel", "Inventory workflow short demo", { "Organic social" } },
    { "Assets", "Channel", "Inventory checklist ad", { "LinkedIn Ads" } },
    { "Assets", "Channel", "Agency content planner post", { "Organic social" } },
    { "Assets", "Channel", "Agency one-pager", { "Website" } },
    { "Budget", "Campaign", "Template screenshots", { gallery } },
    { "Budget", "Campaign", "LinkedIn launch ads", { gallery } },
    { "Budget", "Campaign", "Email QA tool", { gallery } },
    { "Budget", "Campaign", "Webinar hosting", { webinar } },
    { "Budget", "Campaign", "Webinar speaker prep", { webinar } },
    { "Budget", "Campaign", "Inventory video edits", { inventory } },
    { "Budget", "Campaign", "Inventory paid social", { inventory } },
    { "Budget", "Campaign", "Agency one-pager design", { agency } },
    { "Channels", "Campaigns", "Website", { gallery, inventory, agency } },
    { "Channels", "Campaigns", "Webinar", { webinar } },
    { "Channels", "Assets", "Organic social", { "Inventory workflow short demo", "Agency content planner post" } },
    { "Campaigns", "Assets", gallery,
        { "Template gallery page update", "Launch announcement email", "Template carousel ads" } },
    { "Campaigns", "Budget items", gallery, { "Template screenshots", "LinkedIn launch ads", "Email QA tool" } },
    { "Campaigns", "Budget items", agency, { "Agency one-pager design" } },
};

// Has the signature that both expectCreatedAndReopened and expectFreshIdentifiers take as a
// callback; the returned identifier is that of the new project.
QUuid create(const ProjectRepository& repository)
{
    return BuiltInProjectTemplates().createProject(SeededProjectTemplate::marketingCampaignPlanner, repository);
}

// Makes the model in memory without a repository, so the test of fresh identifiers can compare
// plain builds as well as stored projects.
TemplateModel build()
{
    return BuiltInProjectTemplates::makeSeededTemplateModel(SeededProjectTemplate::marketingCampaignPlanner);
}

// The stored lists, forward as written and mirrored by the repository.
void expectStoredLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // All 30 forward lists are checked, but the mirrored side is a sample of six. A mirrored row
    // can be derived from the forward ones: Website appears in the channel lists of the gallery,
    // inventory and agency campaigns, so its Campaigns field must hold those three. A change to a
    // forward list may therefore need a change in a mirrored row.
    expectLinks(repository, projectID, workbook, expectedLinks);
}

// Runs as a callback on a workbook that was just created and on one read back, so it looks tables
// and fields up by name and compares no fixed identifier.
void expectProject(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    expectProjectShape(workbook, "Marketing Campaign Planner", expectedTables, campaignViews, "Launch calendar");

    expectLinkFields(workbook, expectedLinkFields);
    // Each entry gives table, button field and the label on the button, which is shorter than the
    // field name: "Create asset" shows "Asset".
    expectButtons(workbook, { { "Campaigns", "Draft brief", "Brief" }, { "Campaigns", "Create asset", "Asset" } });
    expectAutomationSetups(workbook, expectedAutomations);

    // The type of a cell is not the type of its field. Amounts are stored as numbers, while dates,
    // booleans and URLs are stored as text, so a date field such as Launch date is expected to
    // hold text cells.
    expectCellKinds(workbook,
        {
            { "Campaigns", "Budget", CellType::number },
            { "Campaigns", "Spend", CellType::number },
            { "Budget", "Planned", CellType::number },
            { "Budget", "Actual", CellType::number },
            { "Campaigns", "Launch date", CellType::text },
            { "Assets", "Approved", CellType::text },
            { "Assets", "URL", CellType::text },
        });
    const SpreadsheetSheet& assets = tableNamed(workbook, "Assets");
    // Records begin at row 2, so row 2 is the first of the nine assets and row 10 the last.
    // Checking the scheme of one address and the path ending of the other leaves the host open.
    EXPECT_TRUE(assets.rawValue(2, columnNamed(assets, "URL")).startsWith("https://"));
    EXPECT_TRUE(assets.rawValue(10, columnNamed(assets, "URL")).endsWith("/assets/agency-one-pager"));
    // Links are the one check here that needs the repository and the project identifier besides
    // the workbook.
    expectStoredLinks(repository, projectID, workbook);
}

TEST(MarketingCampaignPlannerTemplate, HoldsItsTablesViewsAutomationsAndLinksAsCreatedAndWhenReopened)
{
    expectCreatedAndReopened(create, "Marketing Campaign Planner", expectProject);
}

TEST(MarketingCampaignPlannerTemplate, TwoBuildsAndTwoCreationsShareNoIdentifierAndTheLinksComeGroupedByField)
{
    expectFreshIdentifiers(build, create);
    // Each pair is a table with its field and the number of link lists in that run, 30 in all.
    // Lists are counted, not targets: the four campaigns link to 13 channels, yet their run is 4.
    // The comparison is ordered, so moving a list among those of another field fails even when the
    // totals stay the same.
    const QList<std::pair<QString, qsizetype>> runs { { "Campaigns Channels", 4 }, { "Assets Campaign", 9 },
        { "Assets Channel", 9 }, { "Budget Campaign", 8 } };
    // A new build is fine here because the runs hold names and counts, no identifiers.
    EXPECT_EQ(linkRuns(build()), runs);
}

} // namespace
} // namespace marketingCampaignPlannerTemplate
