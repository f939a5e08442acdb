// The content calendar created in a real library: its tables, views, links and automations as
// the project file holds them, the same through a second repository on that library, and no
// identifier shared between two creations.

#include "TemplateChecks.h"
#include "TemplateContentChecks.h"
#include "TemplateExpectations.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace contentCalendarTemplate {
namespace {

using ContentCalendarTemplateTest = SeededTemplateTest<SeededProjectTemplate::contentCalendar>;

using Type = SheetColumnType;

// The fixture supplies the workbook. An expected table gives its fields in column order, its
// number of records, and the option names of its select fields under their column numbers, counted
// from 1. Content's entry 2 is therefore Status, 3 is Type and 8 is Priority.
TEST_P(ContentCalendarTemplateTest, HoldsItsFourTablesWithTheirFieldsRecordsAndOptions)
{
    EXPECT_EQ(workbook.name(), "Content Calendar");
    // Both the names and their order count, since the lists are compared as a whole; the active
    // sheet index below counts from 0 and so points at Content.
    EXPECT_EQ(tableNames(), QStringList({ "Content", "People", "Channels", "Campaigns" }));
    EXPECT_EQ(workbook.activeSheetIndex(), 0);

    const QList<ExpectedTable> tables {
        { "Content",
            { { "Title", Type::text }, { "Status", Type::singleSelect }, { "Type", Type::singleSelect },
                { "Publish date", Type::date }, { "Owner", Type::linkedRecord }, { "Channel", Type::linkedRecord },
                { "Campaign", Type::linkedRecord }, { "Priority", Type::singleSelect }, { "Approved", Type::boolean },
                { "Draft URL", Type::url }, { "SEO keyword", Type::text }, { "Notes", Type::text },
                { "Publishing checklist", Type::text }, { "Draft checklist", Type::button } },
            8,
            { { 2, { "Idea", "Drafting", "In review", "Scheduled", "Published" } },
                { 3, { "Blog post", "Newsletter", "Case study", "Video", "Webinar", "Guide" } },
                { 8, { "High", "Medium", "Low" } } } },
        { "People",
            { { "Name", Type::text }, { "Role", Type::singleSelect }, { "Capacity", Type::number },
                { "Email", Type::email }, { "Content items", Type::linkedRecord }, { "Notes", Type::text } },
            4, { { 2, { "Content", "Design", "Product", "Marketing" } } } },
        { "Channels",
            { { "Channel", Type::text }, { "Platform", Type::singleSelect }, { "Audience", Type::text },
                { "Cadence", Type::singleSelect }, { "Owner", Type::text }, { "Content items", Type::linkedRecord } },
            4,
            { { 2, { "Owned", "Email", "Video", "Webinar" } },
                { 4, { "Weekly", "Biweekly", "Monthly", "Launch only" } } } },
        { "Campaigns",
            { { "Campaign", Type::text }, { "Goal", Type::text }, { "Status", Type::singleSelect },
                { "Start date", Type::date }, { "End date", Type::date }, { "Owner", Type::text },
                { "Content items", Type::linkedRecord } },
            3, { { 3, { "Planning", "Active", "Complete" } } } },
    };
    // The tables are looked up by name, so a shape mismatch is reported against the right table
    // even if the sheet order has changed.
    for (const ExpectedTable& expected : tables)
        expectTableShape(tableNamed(workbook, expected.name), expected);

    // Only fields with settings worth describing appear, four of Content's fourteen. Each link
    // line names the target table, how many records it may hold, the field that mirrors it and the
    // field whose text is shown. The inverse fields in the next three checks must name these same
    // fields back.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Content")),
        QStringList({ "Owner: link to People, one, back through Content items, shows Name",
            "Channel: link to Channels, one, back through Content items, shows Channel",
            "Campaign: link to Campaigns, one, back through Content items, shows Campaign",
            "Draft checklist: button sendSMS Checklist" }));
    // Content items holds several records while Owner holds one: an item has a single owner, but a
    // person can own many items.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "People")),
        QStringList { "Content items: link to Content, several, back through Owner, shows Title" });
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Channels")),
        QStringList { "Content items: link to Content, several, back through Channel, shows Title" });
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Campaigns")),
        QStringList { "Content items: link to Content, several, back through Campaign, shows Title" });

    // The numbers are number cells; dates and the approval words stay text.
    const SpreadsheetSheet& content = tableNamed(workbook, "Content");
    const SpreadsheetSheet& people = tableNamed(workbook, "People");
    // Records begin in row 2 and columns count from 1, so this is the Capacity of the first
    // person.
    EXPECT_EQ(people.cells().value(CellAddress(2, 3)).type, CellType::number);
    // Column 4 is Publish date and column 9 is Approved. Their column types are date and boolean,
    // yet the cells themselves are text, so code that reads them has to go by the column type and
    // not by the cell type.
    EXPECT_EQ(content.cells().value(CellAddress(2, 4)).type, CellType::text);
    EXPECT_EQ(content.cells().value(CellAddress(2, 9)).type, CellType::text);
}

TEST_P(ContentCalendarTemplateTest, OpensContentOnThePublishingCalendarAndTheOtherTablesOnAll)
{
    const SpreadsheetSheet& content = tableNamed(workbook, "Content");
    // A view's line holds its name, its kind and then its settings, separated by bars.
    // Neighbouring string literals join into one entry, so a comma added or lost inside a view's
    // text changes the number of entries compared.
    EXPECT_EQ(describeViews(workbook, content),
        QStringList({ "All content | grid | default | sort Publish date ascending",
            "Publishing calendar | calendar | start Publish date | colour Status | shows Status, Type, Owner, "
            "Channel, Campaign, Priority",
            "Board by status | kanban | group Status | cards Type, Publish date, Owner, Channel, Campaign, "
            "Priority" }));
    // The view that opens is not the default one: All content carries the default mark, while the
    // calendar is active.
    EXPECT_EQ(activeViewName(content), "Publishing calendar");
    // This order comes from the view's sort by Publish date, not from the stored order. Customer
    // interview recap leads here but stands seventh among the records in the link lists of the
    // next test.
    EXPECT_EQ(viewRecordNames(content, "All content"),
        QStringList({ "Customer interview recap", "Launch checklist for growing teams", "June product roundup",
            "How Ops teams replace messy spreadsheets", "Inventory workflow demo", "Roadmap planning webinar",
            "Template gallery announcement", "Social content batching guide" }));
    expectOnlyTheDefaultView({ "People", "Channels", "Campaigns" });
}

TEST_P(ContentCalendarTemplateTest, LinksEveryItemToItsOwnerChannelAndCampaignAndBack)
{
    // Column 5 is Owner, 6 is Channel and 7 is Campaign. Each entry reads as the record's name, a
    // colon and the names of the linked records, in the stored order of the table.
    EXPECT_EQ(links("Content", 5),
        QStringList({ "Launch checklist for growing teams: Juno Castell", "June product roundup: Ilse Marrow",
            "How Ops teams replace messy spreadsheets: Juno Castell", "Inventory workflow demo: Rosa Quill",
            "Roadmap planning webinar: Teo Lindqvist", "Template gallery announcement: Ilse Marrow",
            "Customer interview recap: Juno Castell", "Social content batching guide: Rosa Quill" }));
    EXPECT_EQ(links("Content", 6),
        QStringList({ "Launch checklist for growing teams: Blog", "June product roundup: Newsletter",
            "How Ops teams replace messy spreadsheets: Blog", "Inventory workflow demo: YouTube",
            "Roadmap planning webinar: Live webinar", "Template gallery announcement: Blog",
            "Customer interview recap: Newsletter", "Social content batching guide: Blog" }));
    EXPECT_EQ(links("Content", 7),
        QStringList({ "Launch checklist for growing teams: Template Gallery Launch",
            "June product roundup: Template Gallery Launch",
            "How Ops teams replace messy spreadsheets: Ops Workflow Education",
            "Inventory workflow demo: Template Gallery Launch", "Roadmap planning webinar: Roadmap Planning Push",
            "Template gallery announcement: Template Gallery Launch",
            "Customer interview recap: Ops Workflow Education",
            "Social content batching guide: Template Gallery Launch" }));

    // The inverse fields, filled by the repository as the forward lists were written.
    EXPECT_EQ(links("People", 5),
        QStringList({ "Juno Castell: Launch checklist for growing teams, How Ops teams replace messy spreadsheets, "
                      "Customer interview recap",
            "Rosa Quill: Inventory workflow demo, Social content batching guide",
            "Teo Lindqvist: Roadmap planning webinar",
            "Ilse Marrow: June product roundup, Template gallery announcement" }));
    // Names within an entry follow the order of the Content records. The lists hold 4, 2, 1 and 1
    // items, which add up to the eight items, each with a single channel.
    EXPECT_EQ(links("Channels", 6),
        QStringList({ "Blog: Launch checklist for growing teams, How Ops teams replace messy spreadsheets, "
                      "Template gallery announcement, Social content batching guide",
            "Newsletter: June product roundup, Customer interview recap", "YouTube: Inventory workflow demo",
            "Live webinar: Roadmap planning webinar" }));
    // The inverse field is column 7 here because Campaigns has six fields before it. Its lists of
    // 5, 1 and 2 items again account for all eight.
    EXPECT_EQ(links("Campaigns", 7),
        QStringList({ "Template Gallery Launch: Launch checklist for growing teams, June product roundup, "
                      "Inventory workflow demo, Template gallery announcement, Social content batching guide",
            "Roadmap Planning Push: Roadmap planning webinar",
            "Ops Workflow Education: How Ops teams replace messy spreadsheets, Customer interview recap" }));
}

TEST_P(ContentCalendarTemplateTest, CarriesTheChecklistButtonAndTwoSwitchedOffRules)
{
    // A rule is flattened to a heading, then its conditions as "if" lines, then its numbered
    // actions. The button rule depends on the order of its actions: step 2 writes the response of
    // step 1 into Publishing checklist, so swapping them would leave the token pointing at a later
    // step. Field tokens use the field names, so renaming a field in the template changes this
    // text too.
    EXPECT_EQ(describeAutomations(workbook),
        QStringList({ "Draft publishing checklist | enabled | buttonClick on Content button Draft checklist",
            "  1 useAI: Create a practical publishing checklist for this content item.\n\nTitle: {{field:Title}}"
            "\nType: {{field:Type}}\nPublish date: {{field:Publish date}}\nOwner: {{field:Owner}}"
            "\nChannel: {{field:Channel}}\nCampaign: {{field:Campaign}}\nSEO keyword: {{field:SEO keyword}}"
            "\nNotes: {{field:Notes}}",
            "  2 updateField Content.Publishing checklist: {{action:step 1:response}}",
            "Missing publish details | disabled | recordMatchesConditions on Content", "  if Draft URL isEmpty \"\"",
            "  1 showNotification: Content missing a draft URL: {{field:Title}}.",
            "Mark ready to schedule | disabled | recordMatchesConditions on Content", "  if Approved equals \"true\"",
            "  if Publish date isNotEmpty \"\"", "  1 updateField Content.Status: Scheduled" }));
    expectCommonAutomationSettings(workbook);
}

TEST_P(ContentCalendarTemplateTest, GivesEveryPersonAnAddressFromTheirOwnFirstName)
{
    // The helper checks the addresses against the names and hands back the domains, which leaves
    // the question of how they are shared to this test.
    const QStringList domains = expectAddressesFromFirstNames(tableNamed(workbook, "People"), "Name", "Email");
    // An assertion that stops the test, since first() below must not be called on an empty list.
    ASSERT_EQ(domains.size(), 4);
    EXPECT_EQ(domains.count(domains.first()), 4) << "one domain shared by all";
}

// The parameterised tests run through this instantiation. Its two values run the five tests twice,
// ten runs in total, on the project as seen by the repository that created it and by a second one.
INSTANTIATE_TEST_SUITE_P(Projects, ContentCalendarTemplateTest,
    ::testing::Values(OpenedBy::creatingRepository, OpenedBy::secondRepository), openedByName);

// Takes no parameter because it makes its own creations instead of reading the fixture's workbook,
// so it has a suite name of its own.
TEST(ContentCalendarTemplateCreations, ShareNoIdentifier)
{
    expectCreationsShareNoIdentifier(SeededProjectTemplate::contentCalendar);
}

} // namespace
} // namespace contentCalendarTemplate
