// The product roadmap created in a real library: its tables, views, links and automations as
// the project file holds them, the same through a second repository on that library, and no
// identifier shared between two creations.

#include "TemplateChecks.h"
#include "TemplateContentChecks.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace productRoadmapTemplate {
namespace {

using ProductRoadmapTemplateTest = SeededTemplateTest<SeededProjectTemplate::productRoadmap>;

using Type = SheetColumnType;

// Runs once for each way of opening the project, so everything expected here has to hold in the
// creating repository and in a second one alike.
TEST_P(ProductRoadmapTemplateTest, HoldsItsFourTablesWithTheirFieldsRecordsAndOptions)
{
    EXPECT_EQ(workbook.name(), "Product Roadmap");
    // The comparison is ordered, which fixes the sequence of the tables; active index 0 below
    // therefore means Features.
    EXPECT_EQ(tableNames(), QStringList({ "Features", "Releases", "Teams", "Requests" }));
    EXPECT_EQ(workbook.activeSheetIndex(), 0);

    // Option lists are keyed by field position from 1. In Features, key 7 is Customer impact; in
    // Requests, keys 3, 4 and 7 are Segment, Importance and Source. The order of the labels counts
    // as well, for they are written as ordered lists.
    const QList<ExpectedTable> tables {
        { "Features",
            { { "Feature", Type::text }, { "Status", Type::singleSelect }, { "Priority", Type::singleSelect },
                { "Release", Type::linkedRecord }, { "Owner", Type::linkedRecord },
                { "Customer requests", Type::linkedRecord }, { "Customer impact", Type::singleSelect },
                { "Effort", Type::number }, { "Target date", Type::date }, { "Confidence", Type::number },
                { "Problem", Type::text }, { "Success metric", Type::text }, { "Notes", Type::text },
                { "Create follow-up", Type::button } },
            8,
            { { 2, { "Idea", "Scoping", "Planned", "In progress", "Shipped" } }, { 3, { "P0", "P1", "P2", "P3" } },
                { 7, { "Low", "Medium", "High" } } } },
        { "Releases",
            { { "Release", Type::text }, { "Status", Type::singleSelect }, { "Target date", Type::date },
                { "Theme", Type::text }, { "Release owner", Type::text }, { "Features", Type::linkedRecord },
                { "Notes", Type::text } },
            4, { { 2, { "Planning", "Building", "Ready", "Shipped" } } } },
        { "Teams",
            { { "Team", Type::text }, { "Lead", Type::text }, { "Area", Type::singleSelect },
                { "Capacity", Type::number }, { "Slack channel", Type::text }, { "Features", Type::linkedRecord } },
            4, { { 3, { "Product", "Engineering", "Design", "Growth" } } } },
        { "Requests",
            { { "Request", Type::text }, { "Customer", Type::text }, { "Segment", Type::singleSelect },
                { "Importance", Type::singleSelect }, { "Date", Type::date }, { "Feature", Type::linkedRecord },
                { "Source", Type::singleSelect }, { "Notes", Type::text }, { "Request summary", Type::text },
                { "Summarize", Type::button } },
            10,
            { { 3, { "Startup", "Agency", "Operations", "Product team", "Enterprise" } },
                { 4, { "Low", "Medium", "High", "Critical" } },
                { 7, { "Sales call", "Support", "Interview", "In-app feedback", "Community" } } } },
    };
    // Tables are found by name here, so a failure concerns the shape of one table and not its
    // place, which the name list above has already settled.
    for (const ExpectedTable& expected : tables)
        expectTableShape(tableNamed(workbook, expected.name), expected);

    // The settings are compared as text with names in place of identifiers, which change with
    // every creation. Each link line gives the target, whether one or several records may be
    // linked, the inverse field and the field shown. A link must agree with its partner: Release
    // says "one, back through Features", and the Features field of Releases says "several, back
    // through Release".
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Features")),
        QStringList({ "Release: link to Releases, one, back through Features, shows Release",
            "Owner: link to Teams, one, back through Features, shows Team",
            "Customer requests: link to Requests, several, back through Feature, shows Request",
            "Create follow-up: button sendSMS Follow Up" }));
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Releases")),
        QStringList { "Features: link to Features, several, back through Release, shows Feature" });
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Teams")),
        QStringList { "Features: link to Features, several, back through Owner, shows Feature" });
    // Requests is the far end of Customer requests: a feature gathers several requests, while a
    // request belongs to one feature.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Requests")),
        QStringList({ "Feature: link to Features, one, back through Customer requests, shows Feature",
            "Summarize: button sendSMS Summarize" }));

    // Two fields with the same labels own options of their own.
    const SpreadsheetSheet& features = tableNamed(workbook, "Features");
    const SpreadsheetSheet& requests = tableNamed(workbook, "Requests");
    // The first option in both lists is "Low", at position 7 in Features and position 4 in
    // Requests. Equal identifiers would mean that the two fields share one option, so the labels
    // alone cannot tell this apart.
    EXPECT_NE(features.fieldOptions().value(7).select->options.first().id,
        requests.fieldOptions().value(4).select->options.first().id);
    // Row 2 is the first record. Column 10 is Confidence, stored as a number, and column 9 is
    // Target date, which is stored as text although its field is a date.
    EXPECT_EQ(features.cells().value(CellAddress(2, 10)).type, CellType::number);
    EXPECT_EQ(features.cells().value(CellAddress(2, 9)).type, CellType::text);
}

// Keeps the default view and the active view apart: Features has three views, is flagged default
// on the grid and opens on the board.
TEST_P(ProductRoadmapTemplateTest, OpensFeaturesOnTheRoadmapBoardAndTheOtherTablesOnAll)
{
    const SpreadsheetSheet& features = tableNamed(workbook, "Features");
    // Each view is one line of text, so the order of sorts and of shown fields is part of the
    // check: Priority sorts first, and Target date decides among features of equal priority. The
    // board leaves its group field Status off the cards, and the calendar leaves out Target date,
    // which already places the entry.
    EXPECT_EQ(describeViews(workbook, features),
        QStringList({ "All features | grid | default | sort Priority ascending | sort Target date ascending",
            "Roadmap board | kanban | group Status | cards Priority, Release, Owner, Customer impact, Effort, "
            "Target date, Confidence",
            "Target calendar | calendar | start Target date | colour Status | shows Status, Priority, Release, "
            "Owner, Customer impact, Effort, Confidence" }));
    EXPECT_EQ(activeViewName(features), "Roadmap board");
    // Shows that the two sorts really take effect. Bulk field editing stands fourth in the link
    // lists of the next test but sixth here, after Cloud project comments and AI column setup
    // assistant. Changing a priority or a target date in the template can reorder this list.
    EXPECT_EQ(viewRecordNames(features, "All features"),
        QStringList({ "Saved view presets", "Template gallery", "Calendar view polish", "Cloud project comments",
            "AI column setup assistant", "Bulk field editing", "Import cleanup suggestions", "Formula help panel" }));
    expectOnlyTheDefaultView({ "Releases", "Teams", "Requests" });
}

// Reads the same links from both ends. The second argument of links is a field position from 1,
// and each line of the result is a record followed by the names of its linked records.
TEST_P(ProductRoadmapTemplateTest, LinksEveryFeatureToItsReleaseTeamAndRequestsAndBack)
{
    // Position 4 is Release. One name follows each feature, as the field allows a single release.
    EXPECT_EQ(links("Features", 4),
        QStringList({ "Saved view presets: June workflow release", "Template gallery: June workflow release",
            "Calendar view polish: July planning release", "Bulk field editing: July planning release",
            "Cloud project comments: Cloud collaboration beta", "AI column setup assistant: Cloud collaboration beta",
            "Import cleanup suggestions: Cloud collaboration beta", "Formula help panel: May quality release" }));
    // Position 5 is Owner, which links to a team and not to a person.
    EXPECT_EQ(links("Features", 5),
        QStringList({ "Saved view presets: Core Product", "Template gallery: Growth",
            "Calendar view polish: Experience Design", "Bulk field editing: Desktop Engineering",
            "Cloud project comments: Desktop Engineering", "AI column setup assistant: Core Product",
            "Import cleanup suggestions: Desktop Engineering", "Formula help panel: Experience Design" }));
    // Position 6 is Customer requests, the one link field of Features that takes several records.
    // Template gallery and Calendar view polish have two each and the other six have one, which
    // accounts for all ten requests.
    EXPECT_EQ(links("Features", 6),
        QStringList({ "Saved view presets: Save filtered views for exec reporting",
            "Template gallery: Start from a content calendar template, Template for inventory reorder work",
            "Calendar view polish: Roadmap board grouped by release, Drag tasks across calendar dates",
            "Bulk field editing: Change many field types after import",
            "Cloud project comments: Comment on a cloud record",
            "AI column setup assistant: Suggest AI prompts from field names",
            "Import cleanup suggestions: Clean up messy imported dates",
            "Formula help panel: Show examples while writing formulas" }));

    // The inverse fields, filled by the repository as the forward lists were written.
    EXPECT_EQ(links("Releases", 6),
        QStringList({ "June workflow release: Saved view presets, Template gallery",
            "July planning release: Calendar view polish, Bulk field editing",
            "Cloud collaboration beta: Cloud project comments, AI column setup assistant, Import cleanup suggestions",
            "May quality release: Formula help panel" }));
    // The eight features divide over the teams as 2, 3, 2 and 1. Names within a team follow the
    // order of the Owner lists above: Bulk field editing comes before Cloud project comments under
    // Desktop Engineering in both.
    EXPECT_EQ(links("Teams", 6),
        QStringList({ "Core Product: Saved view presets, AI column setup assistant",
            "Desktop Engineering: Bulk field editing, Cloud project comments, Import cleanup suggestions",
            "Experience Design: Calendar view polish, Formula help panel", "Growth: Template gallery" }));
    // Each request leads back to one feature, and two requests may lead to the same one: the
    // content calendar and the inventory reorder requests both give Template gallery. A request
    // moved to another feature has to change here and in the list at position 6 of Features.
    EXPECT_EQ(links("Requests", 6),
        QStringList({ "Save filtered views for exec reporting: Saved view presets",
            "Start from a content calendar template: Template gallery",
            "Roadmap board grouped by release: Calendar view polish",
            "Drag tasks across calendar dates: Calendar view polish",
            "Change many field types after import: Bulk field editing",
            "Comment on a cloud record: Cloud project comments",
            "Suggest AI prompts from field names: AI column setup assistant",
            "Clean up messy imported dates: Import cleanup suggestions",
            "Show examples while writing formulas: Formula help panel",
            "Template for inventory reorder work: Template gallery" }));
}

TEST_P(ProductRoadmapTemplateTest, CarriesTheSummaryAndFollowUpButtonsAndASwitchedOffFlag)
{
    // Tokens are written with field names and step numbers, so the text stays equal between
    // creations. Step 2 stores the response of step 1 and so must follow it. Of the Importance
    // labels Low, Medium, High and Critical, the two notEquals conditions leave High and Critical;
    // isNotEmpty is needed because an empty value differs from both labels too. Clicking the
    // follow-up button on Template gallery would give a request named "Follow up: Template
    // gallery", whose Segment, Importance and Source are existing labels of Requests.
    EXPECT_EQ(describeAutomations(workbook),
        QStringList({ "Summarize customer request | enabled | buttonClick on Requests button Summarize",
            "  1 useAI: Clean up this customer request into a short structured summary with problem, urgency, and "
            "suggested next step.\n\nRequest: {{field:Request}}\nCustomer: {{field:Customer}}"
            "\nSegment: {{field:Segment}}\nImportance: {{field:Importance}}\nSource: {{field:Source}}"
            "\nNotes: {{field:Notes}}",
            "  2 updateField Requests.Request summary: {{action:step 1:response}}",
            "Flag high-importance unplanned work | disabled | recordMatchesConditions on Requests",
            "  if Importance isNotEmpty \"\"", "  if Importance notEquals \"Low\"",
            "  if Importance notEquals \"Medium\"", "  if Feature isEmpty \"\"",
            "  1 showNotification: High-importance request needs a feature: {{field:Request}} from "
            "{{field:Customer}}.",
            "Create feature follow-up | enabled | buttonClick on Features button Create follow-up",
            "  1 createRecord Requests: "
            "\n    Request = Follow up: {{field:Feature}}\n    Customer = Internal\n    Segment = Product team"
            "\n    Importance = High\n    Date = {{today}}\n    Source = In-app feedback"
            "\n    Notes = Follow up on {{field:Feature}} for {{field:Owner}}. Problem: {{field:Problem}}" }));
    expectCommonAutomationSettings(workbook);
}

// Supplies the parameter without which the TEST_P bodies above would not run. Four tests and two
// values make eight runs, and openedByName gives each run a readable suffix. A new way of opening
// a project belongs in this list.
INSTANTIATE_TEST_SUITE_P(Projects, ProductRoadmapTemplateTest,
    ::testing::Values(OpenedBy::creatingRepository, OpenedBy::secondRepository), openedByName);

// A plain test outside the parameterized suite: it makes its own creations, so repeating it for
// each way of opening would add nothing.
TEST(ProductRoadmapTemplateCreations, ShareNoIdentifier)
{
    expectCreationsShareNoIdentifier(SeededProjectTemplate::productRoadmap);
}

} // namespace
} // namespace productRoadmapTemplate
