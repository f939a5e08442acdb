// The Sales CRM as the producer creates it in a library, and as the library gives it back after
// being opened again; its sample people follow their own address rules.

#include "TemplateChecks.h"

#include "Model/ViewRowRules.h"
#include "Support/UuidText.h"
#include "Templates/BuiltInProjectTemplates.h"
#include "Templates/SalesCRMTemplate.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace salesCRMTemplate {
namespace {

using Type = SheetColumnType;

// Looks a view up by name and returns a reference to the first match. A missing name is recorded
// as a non-fatal failure, so the calling test runs on with an empty view and its later checks will
// usually fail as well; the first message, with table and view name, tells the cause.
const SheetView& viewNamed(const SpreadsheetSheet& table, const QString& name)
{
    for (const SheetView& view : table.views()) {
        if (view.name == name)
            return view;
    }
    ADD_FAILURE() << table.name().toStdString() << " has no view " << name.toStdString();
    // Static because the function returns a reference: a plain local would be destroyed on return
    // and leave the caller with a dangling one.
    static const SheetView none;
    return none;
}

// Column 1 of the records a view shows, in its order.
QStringList shownNames(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<qint64> rows;
    // Row 1 holds the headers, so records start at row 2. A row with an empty column 1 is not
    // taken as a record, which keeps blank rows below the data out of the counts in expectViews.
    for (qint64 row = 2; row <= table.rowCountHint(); ++row) {
        if (!table.rawValue(row, 1).isEmpty())
            rows.append(row);
    }
    // Filters with the production rules, not a copy of them, so the result depends on the filters
    // stored in the view. Filtering comes first so that only the remaining rows are sorted.
    rows = ViewRowRules::rowsMatchingFilters(rows, table, view.filters);
    // A stable sort keeps rows that tie on every sort in their table order. Without it the exact
    // name lists and the check of the first name could change from one standard library to
    // another.
    std::stable_sort(rows.begin(), rows.end(), [&](qint64 a, qint64 b) {
        for (const ViewSortRule& sort : view.sorts) {
            // The column type goes along with the two raw values, since both are text and text
            // order is not number order: "1000" comes before "200" as text.
            const int order = ViewRowRules::compareViewValues(
                table.rawValue(a, sort.column), table.rawValue(b, sort.column), table.columnType(sort.column));
            // The first sort that tells two rows apart decides, and later sorts only break ties.
            // With a descending sort and an order of 1, row a comes after b in value and so goes
            // ahead of it in the list.
            if (order != 0)
                return sort.direction == ViewSortDirection::ascending ? order < 0 : order > 0;
        }
        // Rows equal under each sort, or a view with no sorts at all, must answer false both ways
        // round; answering true would break the strict ordering the sort relies on.
        return false;
    });
    QStringList names;
    for (const qint64 row : rows)
        names.append(table.rawValue(row, 1));
    return names;
}

// Compares names, column order, column types, record counts and select options with a literal copy
// of the template, then checks what that copy cannot express: option identity, lookup wiring,
// button labels and stored cell types. The other helpers address columns by number, so moving a
// column here means changing those numbers too.
void expectTables(const Workbook& workbook)
{
    EXPECT_EQ(workbook.name(), "Sales CRM");
    EXPECT_EQ(workbook.activeSheetIndex(), 0);
    // Shared by Accounts and Opportunities, so that both tables are held to the same labels in the
    // same order.
    const QStringList owners { "Ilse Marrow", "Marcus Lee", "Priya Shah", "Teo Lindqvist" };
    const QStringList sources { "Referral", "Website", "Walk-in", "Google Ads", "Local event", "Instagram", "Partner" };
    // Each entry gives the table name, its columns in order, its record count and its option lists
    // keyed by column number from 1. In Accounts, key 8 is therefore Owner and key 11 Lead Source.
    // Industry in Accounts and Priority in Opportunities are single selects with no list given
    // here.
    const QList<ExpectedTable> expected {
        { "Accounts",
            { { "Company", Type::text }, { "Industry", Type::singleSelect }, { "Customer Type", Type::singleSelect },
                { "Status", Type::singleSelect }, { "Website", Type::url }, { "City", Type::text },
                { "State", Type::text }, { "Owner", Type::singleSelect }, { "Annual Revenue", Type::number },
                { "Team Size", Type::number }, { "Lead Source", Type::singleSelect }, { "Health", Type::singleSelect },
                { "Next Renewal", Type::date }, { "Priority", Type::boolean }, { "Contacts", Type::linkedRecord },
                { "Opportunities", Type::linkedRecord }, { "Contact", Type::text }, { "Email", Type::email } },
            14,
            { { 3, { "Prospect", "Active customer", "Past customer", "Partner" } },
                { 4, { "Lead", "Active", "Won", "Qualified", "Active deal", "Customer", "At risk" } }, { 8, owners },
                { 11, sources }, { 12, { "Healthy", "Warm", "Needs attention", "At risk" } } } },
        { "Contacts",
            { { "Name", Type::text }, { "Title", Type::text }, { "Email", Type::email },
                { "Account", Type::linkedRecord }, { "Opportunities", Type::linkedRecord }, { "Phone", Type::text },
                { "Buying Role", Type::singleSelect }, { "Preferred Channel", Type::multiSelect },
                { "Last Contacted", Type::date }, { "Follow Up Needed", Type::boolean }, { "LinkedIn", Type::url },
                { "Notes", Type::text }, { "Email draft", Type::text }, { "Draft email", Type::button } },
            22,
            { { 7, { "Decision maker", "Influencer", "Finance", "Operations", "Champion" } },
                { 8, { "Email", "Phone", "SMS", "In-person" } } } },
        { "Opportunities",
            { { "Opportunity", Type::text }, { "Stage", Type::singleSelect }, { "Value", Type::number },
                { "Probability", Type::number }, { "Expected Close", Type::date }, { "Priority", Type::singleSelect },
                { "Account", Type::linkedRecord }, { "Account Status", Type::lookup },
                { "Contacts", Type::linkedRecord }, { "Contact Emails", Type::lookup }, { "Owner", Type::singleSelect },
                { "Source", Type::singleSelect }, { "Products", Type::multiSelect }, { "Next Step", Type::text },
                { "Last Activity", Type::date }, { "At Risk", Type::boolean }, { "Forecast", Type::singleSelect },
                { "Create Follow-up", Type::button } },
            24,
            { { 2, { "New lead", "Discovery", "Proposal", "Negotiation", "Closed won", "Closed lost" } },
                { 11, owners }, { 12, sources },
                { 13, { "Starter", "Pro", "Team", "Automation", "Implementation", "Training", "Support" } },
                { 17, { "Commit", "Best case", "Pipeline", "Won", "Lost" } } } },
    };
    // Has to be fatal, because the loop below indexes the workbook's sheets by the positions of
    // the expected ones. It leaves only this function; the caller still goes on to its next check.
    ASSERT_EQ(workbook.sheets().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        expectTableShape(workbook.sheets()[i], expected[i]);

    // Two fields with the same labels own separate options.
    const SpreadsheetSheet& accounts = tableNamed(workbook, "Accounts");
    const SpreadsheetSheet& opportunities = tableNamed(workbook, "Opportunities");
    // Column 8 of Accounts and column 11 of Opportunities are both Owner and both begin with "Ilse
    // Marrow". Equal ids would mean that one option belongs to two fields.
    EXPECT_NE(accounts.fieldOptions().value(8).select->options[0].id,
        opportunities.fieldOptions().value(11).select->options[0].id);
    // A lookup names the link field it follows in its own table, then the field it reads in the
    // linked table. Here that is Account (7) and the account's Status (4); the next one follows
    // Contacts (9) to the contact's Email (3).
    EXPECT_EQ(opportunities.fieldOptions().value(8).lookup,
        LookupFieldOptions(opportunities.fieldID(7), accounts.fieldID(4)));
    EXPECT_EQ(opportunities.fieldOptions().value(10).lookup,
        LookupFieldOptions(opportunities.fieldID(9), tableNamed(workbook, "Contacts").fieldID(3)));
    EXPECT_EQ(opportunities.fieldOptions().value(18).button->label, "Follow Up");
    EXPECT_EQ(tableNamed(workbook, "Contacts").fieldOptions().value(14).button->label, "Draft Email");
    // Row 2 is the first account. Annual Revenue is stored as a number cell, while the boolean
    // Priority is stored as text, so a column's type does not by itself tell the type of its
    // cells.
    EXPECT_EQ(accounts.cells().value(CellAddress(2, 9)).type, CellType::number);
    EXPECT_EQ(accounts.cells().value(CellAddress(2, 14)).type, CellType::text);
}

// Checks the views in two ways: through the records they let through, computed by shownNames, and
// through their stored layout. Views refer to plain columns by number but to kanban fields by id,
// so the expected values below use both forms.
void expectViews(const Workbook& workbook)
{
    const SpreadsheetSheet& accounts = tableNamed(workbook, "Accounts");
    const SpreadsheetSheet& contacts = tableNamed(workbook, "Contacts");
    const SpreadsheetSheet& opportunities = tableNamed(workbook, "Opportunities");
    // Holds a pointer to the table because cases from all three tables share one list; the tables
    // belong to the workbook, which outlives it.
    struct Case {
        const SpreadsheetSheet* table;
        QString view;
        SheetViewType type;
        bool isDefault;
        QStringList shown; // empty: not checked
        qsizetype count;
    };
    // The unfiltered views must show the whole table, so their counts repeat the record counts of
    // expectTables: 14, 22 and 24. The smaller counts depend on the sample data, so editing a
    // record can change them without any change to a view.
    const QList<Case> cases {
        { &accounts, "All accounts", SheetViewType::grid, true, {}, 14 },
        { &accounts, "Active", SheetViewType::grid, false, {}, 6 },
        { &accounts, "To contact", SheetViewType::grid, false, { "Green Valley Fitness", "Summit Bikes" }, 2 },
        { &contacts, "All contacts", SheetViewType::grid, true, {}, 22 },
        { &contacts, "Needs follow-up", SheetViewType::grid, false, {}, 10 },
        { &opportunities, "Pipeline", SheetViewType::grid, true, {}, 24 },
        { &opportunities, "Board by stage", SheetViewType::kanban, false, {}, 24 },
        { &opportunities, "At risk deals", SheetViewType::grid, false,
            { "Installer scheduling hub", "Dispatch board rollout", "Pet grooming renewal" }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.toStdString());
        const SheetView& view = viewNamed(*c.table, c.view);
        EXPECT_EQ(view.type, c.type);
        EXPECT_EQ(view.isDefault, c.isDefault);
        const QStringList shown = shownNames(*c.table, view);
        EXPECT_EQ(shown.size(), c.count);
        // The count is checked for each case, but the names only where a case lists them. Where
        // they are listed, their order counts too, which is how the sorts of those views are
        // tested.
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        }
    }
    QStringList names;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (const SheetView& view : table.views())
            names.append(view.name);
        EXPECT_EQ(table.activeViewID(), table.views().first().id); // each opens on its default view
    }
    // The cases above look up only names they know and would not notice an extra view. This list,
    // taken across the tables in sheet order, fails on an added, missing, renamed or moved one.
    EXPECT_EQ(names,
        QStringList({ "All accounts", "Active", "To contact", "All contacts", "Needs follow-up", "Pipeline",
            "Board by stage", "At risk deals" }));

    // The three Accounts views share one layout. The 14 hidden columns and the 4 ordered ones
    // (Company, Status, Contact, Email) make up all 18 columns of the table, so a new column has
    // to be placed in one of the two sets.
    for (const SheetView& view : accounts.views()) {
        SCOPED_TRACE(view.name.toStdString());
        EXPECT_EQ(view.hiddenColumns, QSet<qint64>({ 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }));
        EXPECT_EQ(view.columnOrder, QList<qint64>({ 1, 4, 17, 18 }));
        EXPECT_EQ(view.columnWidths, (QMap<qint64, double> { { 1, 220 }, { 4, 140 }, { 17, 180 }, { 18, 240 } }));
        EXPECT_EQ(view.frozenColumnCount, 1);
    }
    // With the count of 10 above, the first name pins down the sort of this view without listing
    // all the contacts.
    EXPECT_EQ(shownNames(contacts, viewNamed(contacts, "Needs follow-up")).first(), "Lucas Wright");
    EXPECT_EQ(viewNamed(contacts, "All contacts").frozenColumnCount, 1);
    const SheetView& board = viewNamed(opportunities, "Board by stage");
    // The board is grouped by Stage through the field's id, not its column number.
    EXPECT_EQ(board.kanban.groupFieldID, opportunities.fieldID(2));
    QList<QUuid> visible;
    // Value, Expected Close, Priority, Account, Owner and Next Step, in the order the cards list
    // them. A column without a field id adds a null id, so the comparison below can report it as a
    // difference.
    for (const qint64 column : { 3, 5, 6, 7, 11, 14 })
        visible.append(opportunities.fieldID(column).value_or(QUuid()));
    EXPECT_EQ(board.kanban.visibleFieldIDs, visible);
    EXPECT_EQ(board.frozenColumnCount, 0);
    EXPECT_EQ(viewNamed(opportunities, "Pipeline").sorts.size(), 2);
}

// The shared helper compares the outline of each automation; the rest checks which button starts
// it, where it writes and its exact text. Field and action ids are new in each build, so the
// expected texts are put together from the workbook under test and cannot be fixed strings.
void expectCRMAutomations(const Workbook& workbook)
{
    expectAutomations(workbook,
        {
            { "Draft contact email", true, AutomationTriggerKind::buttonClick, "Contacts",
                { AutomationActionKind::useAI, AutomationActionKind::updateField } },
            { "Create follow-up", true, AutomationTriggerKind::buttonClick, "Opportunities",
                { AutomationActionKind::updateField } },
            { "Flag stale deals", false, AutomationTriggerKind::recordMatchesConditions, "Opportunities",
                { AutomationActionKind::showNotification } },
        });
    // Repeated here although the helper got the same list, because a fatal failure inside a helper
    // does not stop this function, and the indexes 0 to 2 below need three automations.
    ASSERT_EQ(workbook.automations().size(), 3);
    const SpreadsheetSheet& contacts = tableNamed(workbook, "Contacts");
    const SpreadsheetSheet& opportunities = tableNamed(workbook, "Opportunities");
    const Automation& draft = workbook.automations()[0];
    // Column 14 is the "Draft email" button, so a click there starts this automation.
    EXPECT_EQ(draft.trigger.fieldID, contacts.fieldID(14));
    ASSERT_EQ(draft.actions.size(), 2);
    EXPECT_EQ(draft.actions[0].valueTemplate,
        "Draft a concise follow-up email for this CRM contact.\n\nContact: " + fieldToken(contacts, 1)
            + "\nEmail: " + fieldToken(contacts, 3) + "\nAccount: " + fieldToken(contacts, 4)
            + "\nLast contacted: " + fieldToken(contacts, 9) + "\nFollow up needed: " + fieldToken(contacts, 10)
            + "\nNotes: " + fieldToken(contacts, 12));
    // The AI action's reply goes into "Email draft" (13) of Contacts, the table the button is in.
    EXPECT_EQ(draft.actions[1].targetTableID, contacts.id());
    EXPECT_EQ(draft.actions[1].targetFieldID, contacts.fieldID(13));
    // The second action takes its text from the first by that action's id, so the AI action has to
    // come before the update.
    EXPECT_EQ(draft.actions[1].valueTemplate, "{{action:" + UuidText::format(draft.actions[0].id) + ":response}}");

    const Automation& followUp = workbook.automations()[1];
    // The button in column 18 writes its sentence to Next Step (14), built from the opportunity's
    // name, owner, expected close and stage.
    EXPECT_EQ(followUp.trigger.fieldID, opportunities.fieldID(18));
    EXPECT_EQ(followUp.actions[0].targetFieldID, opportunities.fieldID(14));
    EXPECT_EQ(followUp.actions[0].valueTemplate,
        "Follow up on " + fieldToken(opportunities, 1) + " with " + fieldToken(opportunities, 11) + " before "
            + fieldToken(opportunities, 5) + ". Current stage: " + fieldToken(opportunities, 2) + ".");

    const Automation& stale = workbook.automations()[2];
    // The date limit is compared as the token itself, not as a computed day, so the expectation
    // holds on whatever date the test runs.
    expectConditions(stale,
        { { opportunities.fieldID(2), ViewFilterOperation::notEquals, "Closed won" },
            { opportunities.fieldID(15), ViewFilterOperation::lessThan, "{{today-14}}" } });
    EXPECT_EQ(stale.actions[0].valueTemplate,
        "Review stale deal: " + fieldToken(opportunities, 1) + " last touched on " + fieldToken(opportunities, 15)
            + ".");
}

// Samples the links from both ends. The template writes the links from contacts to accounts and
// from opportunities to accounts and contacts; the inverse lists come from the repository. Entries
// give table, record, link column, linked table and the expected names.
void expectLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    // Used for the inverse lists, whose order is left open; the entries without it keep the
    // helper's default.
    const LinkOrder any = LinkOrder::anyOrder;
    expectLinkLists(repository, projectID, workbook,
        {
            { "Contacts", "Otto Rainer", 4, "Accounts", { "Bloom Branch" } },
            { "Opportunities", "Wedding season package", 7, "Accounts", { "Bloom Branch" } },
            { "Opportunities", "Wedding season package", 9, "Contacts", { "Hedda Brandt", "Otto Rainer" } },
            { "Opportunities", "Multi-location inventory pilot", 9, "Contacts", { "Henry Adams" } },
            // Filled by the repository as the inverse side.
            { "Accounts", "Bloom Branch", 15, "Contacts", { "Hedda Brandt", "Otto Rainer" }, any },
            { "Accounts", "Bloom Branch", 16, "Opportunities",
                { "Corporate floral subscription", "Wedding season package" }, any },
            { "Accounts", "FreshCart Markets", 16, "Opportunities",
                { "Annual buying calendar", "Multi-location inventory pilot", "Store rollout plan" }, any },
            { "Contacts", "Clara Stone", 5, "Opportunities",
                { "Neighborhood referral program", "Spa booking follow-up" }, any },
            { "Contacts", "Tobias Lund", 5, "Opportunities", { "Cafe catering tracker" }, any },
        });
    // The loaded project shows the lookups through the written links.
    const SpreadsheetSheet& contacts = tableNamed(workbook, "Contacts");
    const SpreadsheetSheet& opportunities = tableNamed(workbook, "Opportunities");
    // The row is found through the record's id, so the deal may move within the table without
    // breaking the checks on it.
    const qint64 wedding = *opportunities.rowForRecordID(recordNamed(opportunities, "Wedding season package"));
    // Wedding season package links to Bloom Branch, so "Active" is that account's Status seen
    // through the lookup; a raw value would not show that the link is followed.
    EXPECT_EQ(opportunities.displayValue(wedding, 8), "Active");
    const QString emails = opportunities.displayValue(wedding, 10);
    // Rows 2 and 3 of Contacts must hold Hedda Brandt and Otto Rainer, the deal's two contacts.
    // Testing for each address separately leaves their order and separator open.
    EXPECT_TRUE(emails.contains(contacts.rawValue(2, 3)) && emails.contains(contacts.rawValue(3, 3)))
        << emails.toStdString();
}

// Every contact's address is first.last at its own account's domain and its profile path its own
// name; every account's Contact is one of its contacts and its Email that contact's address.
void expectPeopleFollowTheirRules(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook)
{
    const SpreadsheetSheet& accounts = tableNamed(workbook, "Accounts");
    const SpreadsheetSheet& contacts = tableNamed(workbook, "Contacts");
    QHash<QString, QString> emailByContact;
    QHash<QString, QString> accountByContact;
    // Rows 2 to 23 are the 22 contacts below the header.
    for (qint64 row = 2; row <= 23; ++row) {
        const QString name = contacts.rawValue(row, 1);
        SCOPED_TRACE(name.toStdString());
        const QStringList account = linkedNames(repository, projectID, contacts, name, 4, accounts);
        // Exactly one account is needed, since account[0] supplies the domain for the checks below
        // and the entry in accountByContact.
        ASSERT_EQ(account.size(), 1);
        const QString website = accounts.rawValue(*accounts.rowForRecordID(recordNamed(accounts, account[0])), 5);
        const QUrl site(website);
        EXPECT_EQ(site.scheme(), "https");
        // With no path, not even a closing slash, the website is just scheme and host. The ending
        // .example is reserved for samples, so no address built from it can belong to a real
        // mailbox.
        EXPECT_TRUE(site.path().isEmpty());
        EXPECT_TRUE(site.host().endsWith(".example"));
        // "Otto Rainer" becomes "otto.rainer" for the address and, with hyphens, "/in/otto-rainer"
        // for the profile path.
        const QString dotted = name.toLower().replace(' ', '.');
        EXPECT_EQ(contacts.rawValue(row, 3), dotted + "@" + site.host());
        const QUrl profile(contacts.rawValue(row, 11));
        EXPECT_EQ(profile.scheme(), "https");
        EXPECT_EQ(profile.path(), "/in/" + name.toLower().replace(' ', '-'));
        emailByContact.insert(name, contacts.rawValue(row, 3));
        accountByContact.insert(name, account[0]);
    }
    // Two contacts with the same name would overwrite each other in the hash and leave fewer than
    // 22 entries, so this also proves the names unique, which the lookups below depend on.
    ASSERT_EQ(emailByContact.size(), 22);
    QSet<QString> hosts;
    for (qint64 row = 2; row <= 15; ++row) {
        const QString company = accounts.rawValue(row, 1);
        const QString contact = accounts.rawValue(row, 17);
        SCOPED_TRACE(company.toStdString());
        // A name that is no contact yields an empty string here and so fails against the company.
        // A contact of a different account fails as well.
        EXPECT_EQ(accountByContact.value(contact), company);
        EXPECT_EQ(accounts.rawValue(row, 18), emailByContact.value(contact));
        hosts.insert(QUrl(accounts.rawValue(row, 5)).host());
    }
    EXPECT_EQ(hosts.size(), 14); // one domain per account
}

// Creates the project through the same public entry point for both tests, which pass this function
// to the shared helpers.
QUuid create(const ProjectRepository& repository)
{
    return BuiltInProjectTemplates().createSalesCRMProject(repository);
}

TEST(SalesCRMTemplate, TheCreatedProjectHoldsItsTablesViewsLinksAndAutomationsAlsoAfterReopening)
{
    // The callback holds every check on the project, so the created and the reopened workbook are
    // held to the same expectations. It gets the repository as well, because the link checks read
    // the stored links from there.
    expectCreatedAndReopened(
        create, "Sales CRM", [](const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook) {
            expectTables(workbook);
            expectViews(workbook);
            expectCRMAutomations(workbook);
            expectLinks(repository, projectID, workbook);
            expectPeopleFollowTheirRules(repository, projectID, workbook);
        });
}

TEST(SalesCRMTemplate, TwoBuildsShareNoIdentifierButAllTheirContent)
{
    expectFreshIdentifiers(&SalesCRMTemplate::makeTemplateModel, create);
    // The total notices a link dropped from or added to the model, which the sampled records in
    // expectLinks could miss.
    EXPECT_EQ(SalesCRMTemplate::makeTemplateModel().links.size(), 70);
}

} // namespace
} // namespace salesCRMTemplate
