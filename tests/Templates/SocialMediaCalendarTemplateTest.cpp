// The social media calendar as created in a real library and read back: its tables, views,
// automations and record links.

#include "TemplateExpectations.h"

#include "Templates/BuiltInProjectTemplates.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace socialMediaCalendarTemplate {
namespace {

using T = SheetColumnType;

// Lists the tables in sheet order, each with its columns, record count and option lists keyed by
// column number from 1: in Posts, 5 is Status and 8 is Format. The two Format fields have
// different options; "Graphic" exists only in Creatives, where the "Create creative request"
// automation writes it.
const QList<ExpectedTable> expectedTables {
    { "Posts",
        { { "Post", T::text }, { "Platform", T::linkedRecord }, { "Campaign", T::linkedRecord },
            { "Creative", T::linkedRecord }, { "Status", T::singleSelect }, { "Publish date", T::date },
            { "Owner", T::text }, { "Format", T::singleSelect }, { "Copy", T::text }, { "CTA", T::text },
            { "URL", T::url }, { "Engagement goal", T::number }, { "Notes", T::text }, { "Draft copy", T::text },
            { "Draft post", T::button }, { "Request creative", T::button } },
        10,
        { { 5, { "Idea", "Draft", "Review", "Scheduled", "Published" } },
            { 8, { "Text", "Image", "Carousel", "Video", "Thread", "Story" } } } },
    { "Platforms",
        { { "Platform", T::text }, { "Handle", T::text }, { "Audience", T::text }, { "Cadence", T::singleSelect },
            { "Posts", T::linkedRecord }, { "Notes", T::text } },
        4, { { 4, { "Daily", "Three per week", "Weekly", "Launch only" } } } },
    { "Campaigns",
        { { "Campaign", T::text }, { "Goal", T::text }, { "Status", T::singleSelect }, { "Start date", T::date },
            { "End date", T::date }, { "Posts", T::linkedRecord }, { "Notes", T::text } },
        3, { { 3, { "Planning", "Active", "Complete" } } } },
    { "Creatives",
        { { "Creative", T::text }, { "Format", T::singleSelect }, { "Status", T::singleSelect }, { "Owner", T::text },
            { "File URL", T::url }, { "Posts", T::linkedRecord }, { "Notes", T::text } },
        8,
        { { 2, { "Screenshot", "Carousel", "Video", "Graphic", "Text only" } },
            { 3, { "Brief", "Draft", "Review", "Approved", "Published" } } } },
};

// Three links, each listed from both ends with table and field swapped. The flag is false on the
// Posts side, where postTargets gives each post one target, and true on the side that gathers many
// posts, such as LinkedIn with five.
const QList<ExpectedLinkField> expectedLinkFields {
    { "Posts", "Platform", "Platforms", "Posts", false },
    { "Posts", "Campaign", "Campaigns", "Posts", false },
    { "Posts", "Creative", "Creatives", "Posts", false },
    { "Platforms", "Posts", "Posts", "Platform", true },
    { "Campaigns", "Posts", "Posts", "Campaign", true },
    { "Creatives", "Posts", "Posts", "Creative", true },
};

// Fields are given by name, since their ids change with each build, and members left out keep
// their defaults. The calendar places posts by Publish date and the board groups them by Status,
// so each leaves its own placing field out of the shown ones; otherwise the two lists hold the
// same fields. Designated initializers must follow the order in which the members are declared.
const QList<ExpectedView> postViews {
    { .name = "All posts", .type = SheetViewType::grid, .isDefault = true, .ascendingSorts = { "Publish date" } },
    { .name = "Publishing calendar",
        .type = SheetViewType::calendar,
        .calendarStart = "Publish date",
        .calendarColor = "Status",
        .calendarFields = { "Platform", "Campaign", "Creative", "Status", "Owner", "Format", "Engagement goal" } },
    { .name = "Board by status",
        .type = SheetViewType::kanban,
        .kanbanGroup = "Status",
        .kanbanFields = { "Platform", "Campaign", "Creative", "Publish date", "Owner", "Format", "Engagement goal" } },
};

// Braces name fields of the Posts record that starts the automation, while the left side of a
// mapping names a field of the new Creatives record: "{Owner}" is the post's owner, stored in the
// creative's Owner. "{answer}" is no field of Posts; it stands in the update that follows the AI
// action. "Graphic" and "Brief" have to match options of Creatives exactly, so renaming an option
// in expectedTables means changing them here too.
const QList<ExpectedAutomationSetup> expectedAutomations {
    { "Draft post copy", true, AutomationTriggerKind::buttonClick, "Posts", "Draft post", {},
        { { .kind = AutomationActionKind::useAI,
              .valueTemplate
              = "Draft platform-specific social copy from this planned post.\n\nPost: {Post}\nPlatform: {Platform}\n"
                "Campaign: {Campaign}\nCreative: {Creative}\nStatus: {Status}\nPublish date: {Publish date}\n"
                "Existing copy: {Copy}\nCTA: {CTA}\nNotes: {Notes}" },
            { .kind = AutomationActionKind::updateField,
                .targetTable = "Posts",
                .targetField = "Draft copy",
                .valueTemplate = "{answer}" } } },
    { "Create creative request", true, AutomationTriggerKind::buttonClick, "Posts", "Request creative", {},
        { { .kind = AutomationActionKind::createRecord,
            .targetTable = "Creatives",
            .mappings = { { "Creative", "Creative for {Post}" }, { "Format", "Graphic" }, { "Status", "Brief" },
                { "Owner", "{Owner}" }, { "Notes", "Create asset for {Post} on {Platform}. Notes: {Notes}" } } } } },
    { "Flag unscheduled posts", false, AutomationTriggerKind::recordMatchesConditions, "Posts", {},
        { { "Status", ViewFilterOperation::notEquals, "Published" }, { "Creative", ViewFilterOperation::isEmpty, "" } },
        { { .kind = AutomationActionKind::showNotification,
            .valueTemplate = "Post still needs creative or scheduling review: {Post}." } } },
};

// Each post's one platform, campaign and creative.
const QList<std::tuple<const char*, const char*, const char*, const char*>> postTargets {
    { "Template gallery teaser", "LinkedIn", "Template Gallery Launch", "Template grid screenshot" },
    { "Content calendar workflow", "LinkedIn", "Template Gallery Launch", "Content calendar carousel" },
    { "Roadmap webinar announcement", "LinkedIn", "Roadmap Webinar", "Roadmap quote card" },
    { "Inventory reorder clip", "YouTube Shorts", "Template Gallery Launch", "Inventory demo clip" },
    { "Event planning checklist", "Instagram", "Template Gallery Launch", "Event planning screenshot" },
    { "Campaign planner proof", "LinkedIn", "Template Gallery Launch", "Campaign budget carousel" },
    { "Social batching tip", "X", "Template Gallery Launch", "Social media thread" },
    { "Product roadmap poll", "X", "Roadmap Webinar", "Roadmap quote card" },
    { "Launch week recap", "LinkedIn", "Template Gallery Launch", "Template grid screenshot" },
    { "Founder workflow note", "X", "Founder POV", "Founder note" },
};

// Goes through the general entry point with the template's enum value and stores the project in
// the given repository.
QUuid create(const ProjectRepository& repository)
{
    return BuiltInProjectTemplates().createProject(SeededProjectTemplate::socialMediaCalendar, repository);
}

// Makes the bare model without a repository, so that two builds can be compared and the order of
// the links seen before anything is stored.
TemplateModel build()
{
    return BuiltInProjectTemplates::makeSeededTemplateModel(SeededProjectTemplate::socialMediaCalendar);
}

// The stored lists, forward as written and mirrored by the repository.
void expectStoredLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // Gets 30 forward lists, three for each of the ten posts, and then three mirrored ones.
    QList<ExpectedLinks> expected;
    for (const auto& [post, platform, campaign, creative] : postTargets) {
        expected.append({ "Posts", "Platform", post, { platform } });
        expected.append({ "Posts", "Campaign", post, { campaign } });
        expected.append({ "Posts", "Creative", post, { creative } });
    }
    // The names stand in the order the posts have in postTargets. Founder workflow note, the last
    // post, therefore closes the list for X.
    expected.append(
        { "Platforms", "Posts", "X", { "Social batching tip", "Product roadmap poll", "Founder workflow note" } });
    // The same two posts use the Roadmap Webinar campaign and the Roadmap quote card, so this list
    // and the next are equal although they come from different link fields.
    expected.append(
        { "Campaigns", "Posts", "Roadmap Webinar", { "Roadmap webinar announcement", "Product roadmap poll" } });
    expected.append(
        { "Creatives", "Posts", "Roadmap quote card", { "Roadmap webinar announcement", "Product roadmap poll" } });
    expectLinks(repository, projectID, workbook, expected);

    // How many posts each record lists on the mirrored side.
    const QList<std::tuple<const char*, const char*, qsizetype>> mirrored { { "Platforms", "LinkedIn", 5 },
        { "Platforms", "X", 3 }, { "Platforms", "YouTube Shorts", 1 }, { "Platforms", "Instagram", 1 },
        { "Campaigns", "Template Gallery Launch", 7 }, { "Campaigns", "Roadmap Webinar", 2 },
        { "Campaigns", "Founder POV", 1 }, { "Creatives", "Roadmap quote card", 2 },
        { "Creatives", "Template grid screenshot", 2 }, { "Creatives", "Content calendar carousel", 1 } };
    // The platform counts 5, 3, 1 and 1 and the campaign counts 7, 2 and 1 each add up to the ten
    // posts, so a post mirrored to the wrong record shows up. Of the eight creatives only three
    // are sampled.
    const SpreadsheetSheet& posts = tableNamed(workbook, "Posts");
    for (const auto& [table, record, count] : mirrored) {
        const SpreadsheetSheet& target = tableNamed(workbook, table);
        // The mirrored field is called Posts in all three tables but is column 5 in Platforms and
        // column 6 in the other two, so it is looked up by name.
        EXPECT_EQ(linkedNames(repository, projectID, target, record, columnNamed(target, "Posts"), posts).size(), count)
            << record;
    }
}

// Runs every check on one loaded workbook, starting with the tables and views, because the later
// checks find tables and columns by the names confirmed there. The repository is needed only for
// the stored links at the end.
void expectProject(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // The last argument names the calendar, while the default flag in postViews sits on "All
    // posts"; the two are separate settings.
    expectProjectShape(workbook, "Social Media Calendar", expectedTables, postViews, "Publishing calendar");

    expectLinkFields(workbook, expectedLinkFields);
    // Each entry gives table, field and button label; the label is shorter than the field's name.
    expectButtons(workbook, { { "Posts", "Draft post", "Draft" }, { "Posts", "Request creative", "Creative" } });
    expectAutomationSetups(workbook, expectedAutomations);

    // Of these columns only Engagement goal is stored as numbers. Dates and URLs are text cells,
    // whatever their column type says.
    expectCellKinds(workbook,
        {
            { "Posts", "Engagement goal", CellType::number },
            { "Posts", "Publish date", CellType::text },
            { "Posts", "URL", CellType::text },
            { "Creatives", "File URL", CellType::text },
        });
    // The product's name written two ways, and the last post pointing at the bare site.
    const SpreadsheetSheet& platforms = tableNamed(workbook, "Platforms");
    // Column 2 is Handle, and rows 4 and 5 are the third and fourth of the four platforms, so
    // reordering the records breaks these two checks.
    EXPECT_EQ(platforms.rawValue(4, 2), "Zavovoz");
    EXPECT_EQ(platforms.rawValue(5, 2), "zavovozapp");
    // Relies on Posts being the first sheet, as expectedTables lists it.
    const SpreadsheetSheet& posts = workbook.sheets()[0];
    const qint64 url = columnNamed(posts, "URL");
    EXPECT_TRUE(posts.rawValue(2, url).startsWith("https://") && posts.rawValue(2, url).endsWith("/templates"));
    EXPECT_FALSE(posts.rawValue(11, url).isEmpty());
    EXPECT_EQ(posts.rawValue(11, url).count(u'/'), 2) << posts.rawValue(11, url).toStdString();
    expectStoredLinks(repository, projectID, workbook);
}

TEST(SocialMediaCalendarTemplate, HoldsItsTablesViewsAutomationsAndLinksAsCreatedAndWhenReopened)
{
    // Hands over the same checks for the project as created and as read back, so a value lost in
    // storage fails just like one the template never set.
    expectCreatedAndReopened(create, "Social Media Calendar", expectProject);
}

TEST(SocialMediaCalendarTemplate, TwoBuildsAndTwoCreationsShareNoIdentifierAndTheLinksComeGroupedByField)
{
    expectFreshIdentifiers(build, create);
    const QList<std::pair<QString, qsizetype>> runs { { "Posts Platform", 10 }, { "Posts Campaign", 10 },
        { "Posts Creative", 10 } };
    // Each run is a stretch of neighbouring links of one field, so the 30 links must come as three
    // blocks of ten. Links written post by post would give 30 runs of one instead.
    EXPECT_EQ(linkRuns(build()), runs);
}

} // namespace
} // namespace socialMediaCalendarTemplate
