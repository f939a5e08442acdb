/*
 * Builds a whole social media calendar from tables written out in code. Four table declarations go
 * into one TemplateBlueprint, which then supplies the table ids, field ids and field tokens that
 * the posts sheet and the automations are made of. Columns are addressed by their position counted
 * from 1, so the constants, link declarations, row values and view settings have to agree with
 * each other. Which records belong together is kept apart from the rows, in postTargets, and
 * leaves as a separate part of the model. makeTemplateModel drives all of it.
 */
#include "Templates/SocialMediaCalendarTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace socialMediaCalendar {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
using Button = TemplateButtonDeclaration;

// The name a table is declared under is also the key for finding it in the blueprint, so
// declarations, links and lookups share these constants.
const QString posts = QStringLiteral("Posts");
const QString platforms = QStringLiteral("Platforms");
const QString campaigns = QStringLiteral("Campaigns");
const QString creatives = QStringLiteral("Creatives");

// Columns of the fields that views, automations and links name.
namespace post {
// Positions count from 1 in the column list of postsTable: Engagement goal is the twelfth entry
// there, hence 12. The URL column, 11, has no constant because nothing refers to it. Inserting or
// moving a column means renumbering here, or views, tokens and buttons point at a neighbouring
// field.
constexpr qint64 name = 1, platform = 2, campaign = 3, creative = 4, status = 5, publishDate = 6, owner = 7, format = 8,
                 copy = 9, cta = 10, engagementGoal = 12, notes = 13, draftCopy = 14, draftPost = 15,
                 requestCreative = 16;
}
namespace creative {
// Same counting in creativesTable, where File URL is 5 and Posts is 6, so notes is 7. The 6
// appears as a plain number in the Creative link of postsTable.
constexpr qint64 name = 1, format = 2, status = 3, owner = 4, notes = 7;
}

// The posts point at the product's own site; the creatives' files sit on an example host.
QString siteURL(const char* path) { return QStringLiteral("https://zavovoz.app") + QLatin1String(path); }
// Here the base already ends in a slash, so the argument is a bare file name such as
// "founder-note.txt".
QString fileURL(const char* path) { return QStringLiteral("https://docs.example.com/creative/") + QLatin1String(path); }

// Links are declared from both ends. Platform, column 2 here, names column 5 of the platforms
// table, whose Posts column names column 2 back; campaigns and creatives do the same with their
// column 6. The count is one on this side and several on the other: a post has one platform, a
// platform gathers many posts.
TemplateTableDeclaration postsTable()
{
    // Row values meet columns by position: 13 values for 16 columns, stopping at Notes, because
    // Draft copy is written by an automation and the last two columns are buttons. Dates and
    // numbers are given as text, and a select value must be spelled like one of its options.
    // Adding, removing or reordering rows requires the same change in postTargets.
    return { posts,
        { { "Post" }, { "Platform", Link { platforms, 5, TemplateLinkCount::one } },
            { "Campaign", Link { campaigns, 6, TemplateLinkCount::one } },
            { "Creative", Link { creatives, 6, TemplateLinkCount::one } },
            { "Status", Type::singleSelect, { "Idea", "Draft", "Review", "Scheduled", "Published" } },
            { "Publish date", Type::date }, { "Owner" },
            { "Format", Type::singleSelect, { "Text", "Image", "Carousel", "Video", "Thread", "Story" } }, { "Copy" },
            { "CTA" }, { "URL", Type::url }, { "Engagement goal", Type::number }, { "Notes" }, { "Draft copy" },
            { "Draft post", Button { "Draft" } }, { "Request creative", Button { "Creative" } } },
        {
            { "Template gallery teaser", "", "", "", "Scheduled", "2026-06-05", "Juno Castell", "Image",
                "Six ready-made workflows are landing in Zavovoz.", "Try a template", siteURL("/templates"), "900",
                "Use app screenshot crop." },
            { "Content calendar workflow", "", "", "", "Draft", "2026-06-07", "Juno Castell", "Carousel",
                "Stop chasing drafts, owners, and approvals across tabs.", "Start with the template",
                siteURL("/templates/content-calendar"), "1200", "Needs slide 3 rewrite." },
            { "Roadmap webinar announcement", "", "", "", "Review", "2026-06-10", "Teo Lindqvist", "Text",
                "Customer requests should not disappear before planning.", "Register", siteURL("/events/roadmap"),
                "650", "Confirm event URL." },
            { "Inventory reorder clip", "", "", "", "Published", "2026-05-28", "Rosa Quill", "Video",
                "Know what needs reordering before the list gets urgent.", "Watch demo",
                siteURL("/templates/inventory"), "1500", "Repurpose in launch thread." },
            { "Event planning checklist", "", "", "", "Idea", "2026-06-13", "Ilse Marrow", "Image",
                "Guests, vendors, tasks, and budget in one project.", "Use template",
                siteURL("/templates/event-planning"), "700", "Need clean event screenshot." },
            { "Campaign planner proof", "", "", "", "Scheduled", "2026-06-15", "Ilse Marrow", "Carousel",
                "Campaigns get easier when budgets and assets live together.", "Plan a campaign",
                siteURL("/templates/marketing-campaign-planner"), "1100", "Add budget table screenshot." },
            { "Social batching tip", "", "", "", "Draft", "2026-06-17", "Juno Castell", "Thread",
                "Plan posts by platform, campaign, status, creative, and owner.", "Open the template",
                siteURL("/templates/social-media-calendar"), "800", "Turn into five-part thread." },
            { "Product roadmap poll", "", "", "", "Review", "2026-06-19", "Teo Lindqvist", "Text",
                "What buries roadmap decisions fastest?", "Vote", siteURL("/templates/product-roadmap"), "500",
                "Use options from research notes." },
            { "Launch week recap", "", "", "", "Idea", "2026-06-24", "Ilse Marrow", "Image",
                "What teams built from Zavovoz templates this week.", "Read recap",
                siteURL("/blog/template-gallery-recap"), "900", "Wait for metrics." },
            { "Founder workflow note", "", "", "", "Published", "2026-05-31", "Juno Castell", "Text",
                "A database should feel as fast as a spreadsheet.", "Try Zavovoz", siteURL(""), "1000",
                "Best-performing post in May." },
        } };
}

// Posts must stay the fifth column, since the Platform link in postsTable refers to it by number.
// The first value of a row is the name used in postTargets, so renaming a platform means changing
// it there too.
TemplateTableDeclaration platformsTable()
{
    return { platforms,
        { { "Platform" }, { "Handle" }, { "Audience" },
            { "Cadence", Type::singleSelect, { "Daily", "Three per week", "Weekly", "Launch only" } },
            { "Posts", Link { posts, post::platform, TemplateLinkCount::several } }, { "Notes" } },
        {
            { "LinkedIn", "zavovozapp", "Ops leaders and product teams", "Three per week", "",
                "Best for workflow proof." },
            { "X", "zavovozapp", "Founders and builders", "Daily", "", "Use direct, practical posts." },
            { "YouTube Shorts", "Zavovoz", "Visual learners", "Weekly", "", "Repurpose demo clips." },
            { "Instagram", "zavovozapp", "Small business operators", "Launch only", "",
                "Use simple template visuals." },
        } };
}

// The two date columns push Posts to position 6, the number the Campaign link in postsTable relies
// on.
TemplateTableDeclaration campaignsTable()
{
    return { campaigns,
        { { "Campaign" }, { "Goal" }, { "Status", Type::singleSelect, { "Planning", "Active", "Complete" } },
            { "Start date", Type::date }, { "End date", Type::date },
            { "Posts", Link { posts, post::campaign, TemplateLinkCount::several } }, { "Notes" } },
        {
            { "Template Gallery Launch", "Drive template usage from new and returning users.", "Active", "2026-06-03",
                "2026-06-24", "", "Main launch arc." },
            { "Roadmap Webinar", "Fill roadmap planning webinar seats.", "Planning", "2026-06-08", "2026-06-25", "",
                "Needs partner posts." },
            { "Founder POV", "Explain Zavovoz product philosophy.", "Complete", "2026-05-20", "2026-05-31", "",
                "Use best posts as evergreen." },
        } };
}

// creativeRequestAutomation writes "Graphic" into Format and "Brief" into Status, so both have to
// remain among the options here. Its targets also depend on the column order, through the
// constants in the creative namespace.
TemplateTableDeclaration creativesTable()
{
    return { creatives,
        { { "Creative" },
            { "Format", Type::singleSelect, { "Screenshot", "Carousel", "Video", "Graphic", "Text only" } },
            { "Status", Type::singleSelect, { "Brief", "Draft", "Review", "Approved", "Published" } }, { "Owner" },
            { "File URL", Type::url }, { "Posts", Link { posts, post::creative, TemplateLinkCount::several } },
            { "Notes" } },
        {
            { "Template grid screenshot", "Screenshot", "Review", "Rosa Quill", fileURL("template-grid.png"), "",
                "Use landing page template cards." },
            { "Content calendar carousel", "Carousel", "Draft", "Rosa Quill", fileURL("content-calendar.pdf"), "",
                "Needs final copy." },
            { "Roadmap quote card", "Graphic", "Review", "Teo Lindqvist", fileURL("roadmap-quote.png"), "",
                "Use customer request angle." },
            { "Inventory demo clip", "Video", "Published", "Rosa Quill", fileURL("inventory-demo.mp4"), "",
                "Trim to 18 seconds." },
            { "Event planning screenshot", "Screenshot", "Brief", "Ilse Marrow", fileURL("event-planning.png"), "",
                "Create after app template lands." },
            { "Campaign budget carousel", "Carousel", "Draft", "Ilse Marrow", fileURL("campaign-budget.pdf"), "",
                "Show campaign and budget tables." },
            { "Social media thread", "Text only", "Draft", "Juno Castell", fileURL("social-thread.txt"), "",
                "Needs hook pass." },
            { "Founder note", "Text only", "Published", "Juno Castell", fileURL("founder-note.txt"), "",
                "Reuse as evergreen." },
        } };
}

// Each post's platform, campaign and creative, in post order.
struct PostTargets {
    // Spelled exactly like the first value of a row in platformsTable; the next two members follow
    // campaignsTable and creativesTable in the same way.
    const char* platform;
    const char* campaign;
    // One creative may serve several posts: "Roadmap quote card" is named for posts 3 and 8.
    const char* creative;
};

// Position is the only tie to a post: the first entry belongs to "Template gallery teaser", the
// tenth to "Founder workflow note". An entry inserted in the middle shifts the targets of all
// posts after it.
const PostTargets postTargets[] = {
    { "LinkedIn", "Template Gallery Launch", "Template grid screenshot" },
    { "LinkedIn", "Template Gallery Launch", "Content calendar carousel" },
    { "LinkedIn", "Roadmap Webinar", "Roadmap quote card" },
    { "YouTube Shorts", "Template Gallery Launch", "Inventory demo clip" },
    { "Instagram", "Template Gallery Launch", "Event planning screenshot" },
    { "LinkedIn", "Template Gallery Launch", "Campaign budget carousel" },
    { "X", "Template Gallery Launch", "Social media thread" },
    { "X", "Roadmap Webinar", "Roadmap quote card" },
    { "LinkedIn", "Template Gallery Launch", "Template grid screenshot" },
    { "X", "Founder POV", "Founder note" },
};

// All platform links first, then the campaign links, then the creative links.
QList<TemplateLinkGroup> linkGroups()
{
    // The groups name only the posts side of a link; the opposite column is already given in the
    // table declarations.
    TemplateLinkGroup platform { posts, post::platform, {} };
    TemplateLinkGroup campaign { posts, post::campaign, {} };
    TemplateLinkGroup creative { posts, post::creative, {} };
    // Records are numbered from 1, so the count is raised before use: the fourth entry yields
    // number 4, tied to "YouTube Shorts", "Template Gallery Launch" and "Inventory demo clip".
    int number = 0;
    for (const PostTargets& targets : postTargets) {
        ++number;
        platform.links.append(TemplateRecordLinks { number, { targets.platform } });
        campaign.links.append(TemplateRecordLinks { number, { targets.campaign } });
        creative.links.append(TemplateRecordLinks { number, { targets.creative } });
    }
    return { platform, campaign, creative };
}

// Posts open on the publishing calendar.
SpreadsheetSheet postsSheet(const TemplateBlueprint& blueprint)
{
    // Calendar and board settings hold field ids, while the sort given to makeTemplateView takes a
    // bare column number, so only the former go through this lookup.
    const auto field = [&](qint64 column) { return blueprint.fieldID(posts, column); };
    // The default flag stays on the grid although the sheet opens on the calendar; the flag and
    // the opening view are separate settings.
    const SheetView all = makeTemplateView(QStringLiteral("All posts"), SheetViewType::grid, TemplateViewDefault::yes,
        {}, { TemplateSort { post::publishDate } });
    SheetView calendar
        = makeTemplateView(QStringLiteral("Publishing calendar"), SheetViewType::calendar, TemplateViewDefault::no);
    // Publish date places a post in the calendar, which is why the list of visible fields below
    // does not name it again.
    calendar.calendar.startDateFieldID = field(post::publishDate);
    calendar.calendar.colorFieldID = field(post::status);
    for (qint64 column : { post::platform, post::campaign, post::creative, post::status, post::owner, post::format,
             post::engagementGoal })
        calendar.calendar.visibleFieldIDs.append(field(column));
    SheetView board
        = makeTemplateView(QStringLiteral("Board by status"), SheetViewType::kanban, TemplateViewDefault::no);
    // Status forms the groups here, so the visible fields name Publish date where the calendar's
    // list has Status.
    board.kanban.groupFieldID = field(post::status);
    for (qint64 column : { post::platform, post::campaign, post::creative, post::publishDate, post::owner, post::format,
             post::engagementGoal })
        board.kanban.visibleFieldIDs.append(field(column));
    // The list takes copies of the views, so their settings must be complete by now. The last
    // argument has to be the id of a view in that list.
    return blueprint.makeSheet(posts, { all, calendar, board }, calendar.id);
}

// A click on Draft post asks the model and stores the answer in Draft copy, column 14. The user's
// own Copy, column 9, is read but not overwritten, and Draft copy is not part of the prompt, so an
// earlier answer does not feed the next one.
Automation draftCopyAutomation(const TemplateBlueprint& blueprint)
{
    const auto token = [&](qint64 column) { return blueprint.fieldToken(posts, column); };
    // The prompt holds tokens, not values: at this point no particular post is known, only the ids
    // of its fields.
    const QString prompt = QStringLiteral("Draft platform-specific social copy from this planned post.\n\nPost: ")
        + token(post::name) + QStringLiteral("\nPlatform: ") + token(post::platform) + QStringLiteral("\nCampaign: ")
        + token(post::campaign) + QStringLiteral("\nCreative: ") + token(post::creative) + QStringLiteral("\nStatus: ")
        + token(post::status) + QStringLiteral("\nPublish date: ") + token(post::publishDate)
        + QStringLiteral("\nExisting copy: ") + token(post::copy) + QStringLiteral("\nCTA: ") + token(post::cta)
        + QStringLiteral("\nNotes: ") + token(post::notes);
    return makeTemplateAutomation(QStringLiteral("Draft post copy"), TemplateAutomationState::enabled,
        makeTemplateTrigger(
            AutomationTriggerKind::buttonClick, blueprint.tableID(posts), blueprint.fieldID(posts, post::draftPost)),
        makeTemplateAISteps(prompt, blueprint.tableID(posts), blueprint.fieldID(posts, post::draftCopy)), 0);
}

// A click on Request creative adds a record to the creatives table, filled from the post that was
// clicked.
Automation creativeRequestAutomation(const TemplateBlueprint& blueprint)
{
    // Two tables are in play: tokens read fields of the post, targets are fields of the new
    // creative. Swapping the lookups would still compile, as both take a plain column number.
    const auto token = [&](qint64 column) { return blueprint.fieldToken(posts, column); };
    const auto target = [&](qint64 column) { return blueprint.fieldID(creatives, column); };
    // Fixed texts for the two select fields must match options of creativesTable. For the post
    // "Social batching tip" the name becomes "Creative for Social batching tip".
    const QList<TemplateMapping> mappings {
        { target(creative::name), QStringLiteral("Creative for ") + token(post::name) },
        { target(creative::format), QStringLiteral("Graphic") },
        { target(creative::status), QStringLiteral("Brief") },
        { target(creative::owner), token(post::owner) },
        { target(creative::notes),
            QStringLiteral("Create asset for ") + token(post::name) + QStringLiteral(" on ") + token(post::platform)
                + QStringLiteral(". Notes: ") + token(post::notes) },
    };
    return makeTemplateAutomation(QStringLiteral("Create creative request"), TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, blueprint.tableID(posts),
            blueprint.fieldID(posts, post::requestCreative)),
        { makeTemplateStep(
            AutomationActionKind::createRecord, blueprint.tableID(creatives), std::nullopt, {}, mappings) },
        1);
}

// Has no button: the trigger watches posts against conditions, so its field id stays unset. It is
// delivered switched off, unlike the other two automations.
Automation unscheduledPostsAutomation(const TemplateBlueprint& blueprint)
{
    // The tests are a status other than "Published" and an empty Creative field. postTargets gives
    // each of the ten seeded posts a creative, so the second test concerns posts added or changed
    // later.
    const QList<TemplateCondition> conditions {
        { blueprint.fieldID(posts, post::status), ViewFilterOperation::notEquals, QStringLiteral("Published") },
        { blueprint.fieldID(posts, post::creative), ViewFilterOperation::isEmpty, QString() },
    };
    const QString message = QStringLiteral("Post still needs creative or scheduling review: ")
        + blueprint.fieldToken(posts, post::name) + QStringLiteral(".");
    return makeTemplateAutomation(QStringLiteral("Flag unscheduled posts"), TemplateAutomationState::disabled,
        makeTemplateTrigger(
            AutomationTriggerKind::recordMatchesConditions, blueprint.tableID(posts), std::nullopt, conditions),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt, message) }, 2);
}

} // namespace socialMediaCalendar
} // namespace

// Tables have to be declared before anything else is built, since sheets, automations and links
// all ask the blueprint for their ids.
TemplateModel SocialMediaCalendarTemplate::makeTemplateModel()
{
    using namespace socialMediaCalendar;
    // One blueprint must serve the whole call: identifiers are fresh each time, so parts taken
    // from a second one would refer to tables and fields that these sheets do not have.
    const TemplateBlueprint blueprint({ postsTable(), platformsTable(), campaignsTable(), creativesTable() });
    // The posts sheet comes first, and the active index 0 passed below relies on that.
    const QList<SpreadsheetSheet> sheets {
        postsSheet(blueprint),
        blueprint.makeSheet(platforms),
        blueprint.makeSheet(campaigns),
        blueprint.makeSheet(creatives),
    };
    // List positions agree with the order numbers 0, 1 and 2 set inside the three functions; a new
    // automation needs the next number.
    const QList<Automation> automations {
        draftCopyAutomation(blueprint),
        creativeRequestAutomation(blueprint),
        unscheduledPostsAutomation(blueprint),
    };
    return assembleTemplateModel(
        QStringLiteral("Social Media Calendar"), sheets, 0, automations, blueprint.makeLinks(linkGroups()));
}

} // namespace zavovoz
