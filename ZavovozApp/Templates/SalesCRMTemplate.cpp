#include "Templates/SalesCRMTemplate.h"

#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace salesCRM {

using Type = SheetColumnType;

// The sample addresses follow one rule for every person, so none can contradict its own name:
// each account has one domain (reserved for examples), its website is that domain, and its
// people's e-mail addresses are first.last at it.
QString domainOf(const QString& company)
{
    QString domain;
    for (const QChar c : company.toLower()) {
        if (c.isLetterOrNumber())
            domain.append(c);
    }
    return domain + QStringLiteral(".example");
}

QString emailOf(const QString& person, const QString& company)
{
    return person.toLower().split(QLatin1Char(' ')).join(QLatin1Char('.')) + QLatin1Char('@') + domainOf(company);
}

QString profileOf(const QString& person)
{
    return QStringLiteral("https://profiles.example/in/") + person.toLower().split(QLatin1Char(' ')).join('-');
}

struct AccountRow {
    const char* company;
    const char* industry;
    const char* customerType;
    const char* status;
    const char* city;
    const char* state;
    const char* owner;
    const char* revenue;
    const char* teamSize;
    const char* leadSource;
    const char* health;
    const char* nextRenewal;
    const char* priority;
    const char* contact;
};

const QList<AccountRow> accountRows {
    { "Bloom Branch", "Retail", "Prospect", "Active", "Portland", "OR", "Ilse Marrow", "780000", "9", "Referral",
        "Warm", "", "true", "Hedda Brandt" },
    { "Harbor Dental", "Healthcare", "Prospect", "Active", "San Diego", "CA", "Marcus Lee", "1250000", "14", "Website",
        "Warm", "", "false", "Felix Moreau" },
    { "Oak Bean Cafe", "Food & beverage", "Prospect", "Active", "Austin", "TX", "Priya Shah", "640000", "12", "Walk-in",
        "Warm", "", "false", "Anika Dahl" },
    { "North Star Plumbing", "Home services", "Prospect", "At risk", "Minneapolis", "MN", "Teo Lindqvist", "980000",
        "11", "Google Ads", "At risk", "", "true", "Greta Vance" },
    { "BrightPath Tutoring", "Education", "Active customer", "Customer", "Denver", "CO", "Ilse Marrow", "520000", "8",
        "Referral", "Healthy", "2027-05-28", "false", "Vera Stahl" },
    { "Green Valley Fitness", "Wellness", "Prospect", "Lead", "Boise", "ID", "Marcus Lee", "450000", "10", "Instagram",
        "Warm", "", "false", "Cyril Dunne" },
    { "Cedar Accounting", "Professional services", "Active customer", "Customer", "Raleigh", "NC", "Priya Shah",
        "720000", "6", "Partner", "Healthy", "2027-05-30", "false", "Grace Kim" },
    { "Seaside Pets", "Retail", "Active customer", "At risk", "Charleston", "SC", "Teo Lindqvist", "380000", "7",
        "Local event", "At risk", "2026-07-15", "false", "Olivia Hart" },
    { "Modern Nest Realty", "Real estate", "Prospect", "Active", "Phoenix", "AZ", "Ilse Marrow", "1500000", "13",
        "Referral", "Warm", "", "false", "Tom Bennett" },
    { "FreshCart Markets", "Retail", "Prospect", "Active", "Columbus", "OH", "Marcus Lee", "2400000", "35", "Website",
        "Warm", "", "true", "Henry Adams" },
    { "Summit Bikes", "Retail", "Prospect", "Lead", "Boulder", "CO", "Priya Shah", "560000", "8", "Instagram", "Warm",
        "", "false", "Zoe Carter" },
    { "Hearthstone Catering", "Food & beverage", "Active customer", "Customer", "Nashville", "TN", "Teo Lindqvist",
        "890000", "16", "Local event", "Healthy", "2027-05-24", "true", "Omar Hassan" },
    { "Blue Sky Solar", "Construction", "Prospect", "Active", "Tampa", "FL", "Ilse Marrow", "1750000", "22",
        "Google Ads", "Warm", "", "true", "Mei Tan" },
    { "Willow Lane Spa", "Wellness", "Active customer", "Customer", "Savannah", "GA", "Marcus Lee", "610000", "12",
        "Referral", "Healthy", "2026-11-21", "false", "Clara Stone" },
};

struct ContactRow {
    const char* name;
    const char* account;
    const char* title;
    const char* phone;
    const char* buyingRole;
    const char* preferredChannel;
    const char* lastContacted;
    const char* followUpNeeded;
    const char* notes;
};

const QList<ContactRow> contactRows {
    { "Hedda Brandt", "Bloom Branch", "Owner", "(503) 555-0101", "Decision maker", "Email, SMS", "2026-05-18", "true",
        "Prefers quick summaries with clear pricing." },
    { "Otto Rainer", "Bloom Branch", "Operations Manager", "(503) 555-0102", "Operations", "Email", "2026-05-16",
        "false", "Owns delivery timing and inventory questions." },
    { "Felix Moreau", "Harbor Dental", "Practice Manager", "(619) 555-0103", "Champion", "Phone, Email", "2026-05-21",
        "true", "Asked for a simple onboarding checklist." },
    { "Anika Dahl", "Oak Bean Cafe", "Owner", "(512) 555-0104", "Decision maker", "SMS, Email", "2026-05-19", "true",
        "Wants better catering lead tracking." },
    { "Tobias Lund", "Oak Bean Cafe", "General Manager", "(512) 555-0105", "Operations", "Phone", "2026-05-14", "false",
        "Handles staff scheduling and vendor orders." },
    { "Greta Vance", "North Star Plumbing", "Owner", "(612) 555-0106", "Decision maker", "Phone, SMS", "2026-05-22",
        "true", "Needs a fast mobile-friendly workflow." },
    { "Vera Stahl", "BrightPath Tutoring", "Director", "(303) 555-0107", "Decision maker", "Email", "2026-05-12",
        "false", "Interested in automating parent follow-ups." },
    { "Cyril Dunne", "Green Valley Fitness", "Owner", "(208) 555-0108", "Decision maker", "SMS, Email", "2026-05-23",
        "true", "Comparing options before summer membership push." },
    { "Grace Kim", "Cedar Accounting", "Principal", "(984) 555-0109", "Finance", "Email", "2026-05-15", "false",
        "Very detail-oriented on invoices and reporting." },
    { "Olivia Hart", "Seaside Pets", "Manager", "(843) 555-0110", "Operations", "Phone, Email", "2026-05-20", "true",
        "Renewal risk due to slow prior response times." },
    { "Tom Bennett", "Modern Nest Realty", "Broker", "(602) 555-0111", "Decision maker", "Phone", "2026-05-17", "true",
        "Wants to track referrals from open houses." },
    { "Rachel Green", "Modern Nest Realty", "Marketing Lead", "(602) 555-0112", "Influencer", "Email", "2026-05-10",
        "false", "Owns client newsletter and campaign reporting." },
    { "Henry Adams", "FreshCart Markets", "Store Manager", "(614) 555-0113", "Operations", "Email, Phone", "2026-05-21",
        "true", "Focused on store rollout details." },
    { "Lisa Morgan", "FreshCart Markets", "Buyer", "(614) 555-0114", "Finance", "Email", "2026-05-09", "false",
        "Asked for annual billing options." },
    { "Zoe Carter", "Summit Bikes", "Owner", "(720) 555-0115", "Decision maker", "SMS", "2026-05-18", "false",
        "Seasonal business, prefers short demos." },
    { "Peter Hall", "Summit Bikes", "Service Lead", "(720) 555-0116", "Influencer", "Email", "2026-05-08", "false",
        "Cares about repair-ticket handoff." },
    { "Hannah Lee", "Hearthstone Catering", "Events Manager", "(615) 555-0117", "Champion", "Email, SMS", "2026-05-13",
        "false", "Runs corporate lunch program." },
    { "Omar Hassan", "Hearthstone Catering", "Owner", "(615) 555-0118", "Decision maker", "Phone, Email", "2026-05-11",
        "false", "Approves expansion budget." },
    { "Mei Tan", "Blue Sky Solar", "Founder", "(813) 555-0119", "Decision maker", "Email", "2026-05-22", "true",
        "Needs implementation before summer installs peak." },
    { "Lucas Wright", "Blue Sky Solar", "Operations Lead", "(813) 555-0120", "Operations", "Phone, Email", "2026-05-16",
        "true", "Asked for field team workflow examples." },
    { "Clara Stone", "Willow Lane Spa", "Director", "(912) 555-0121", "Decision maker", "SMS, Email", "2026-05-07",
        "false", "Happy customer and referral source." },
    { "Iris Gomez", "Willow Lane Spa", "Front Desk Lead", "(912) 555-0122", "Champion", "Email", "2026-05-05", "false",
        "Uses the daily booking tracker." },
};

// Columns 1 to 6 and 11 to 17; columns 7 to 10 (links and lookups) stay empty.
struct OpportunityRow {
    QStringList values;
    const char* account;
    QStringList contacts;
};

const QList<OpportunityRow> opportunityRows {
    { { "Wedding season package", "Proposal", "18500", "70", "2026-06-12", "High", "Ilse Marrow", "Referral",
          "Pro, Automation", "Send revised quote with delivery windows", "2026-05-22", "false", "Best case" },
        "Bloom Branch", { "Hedda Brandt", "Otto Rainer" } },
    { { "Corporate floral subscription", "Negotiation", "31200", "80", "2026-06-20", "High", "Ilse Marrow", "Referral",
          "Team, Support", "Confirm annual billing preference", "2026-05-18", "false", "Commit" },
        "Bloom Branch", { "Hedda Brandt" } },
    { { "Dental reminder workflow", "Discovery", "12400", "45", "2026-07-03", "Medium", "Marcus Lee", "Website",
          "Starter, Training", "Book workflow review with Daniel", "2026-05-21", "false", "Pipeline" },
        "Harbor Dental", { "Felix Moreau" } },
    { { "Cafe catering tracker", "Proposal", "9800", "65", "2026-06-08", "High", "Priya Shah", "Walk-in",
          "Starter, Automation", "Review catering examples", "2026-05-19", "false", "Best case" },
        "Oak Bean Cafe", { "Anika Dahl", "Tobias Lund" } },
    { { "Loyalty launch dashboard", "New lead", "7200", "25", "2026-07-18", "Low", "Priya Shah", "Instagram", "Starter",
          "Qualify launch goals", "2026-05-14", "false", "Pipeline" },
        "Oak Bean Cafe", { "Anika Dahl" } },
    { { "Dispatch board rollout", "Negotiation", "42000", "75", "2026-06-18", "High", "Teo Lindqvist", "Google Ads",
          "Team, Implementation, Support", "Resolve data import concern", "2026-05-22", "true", "Commit" },
        "North Star Plumbing", { "Greta Vance" } },
    { { "Parent follow-up automation", "Closed won", "16800", "100", "2026-05-28", "Medium", "Ilse Marrow", "Referral",
          "Automation, Training", "Schedule onboarding kickoff", "2026-05-12", "false", "Won" },
        "BrightPath Tutoring", { "Vera Stahl" } },
    { { "Summer membership campaign", "Discovery", "14200", "40", "2026-07-10", "Medium", "Marcus Lee", "Instagram",
          "Pro, Training", "Send member-retention examples", "2026-05-23", "false", "Pipeline" },
        "Green Valley Fitness", { "Cyril Dunne" } },
    { { "Tax season client portal", "Closed won", "22500", "100", "2026-05-30", "Medium", "Priya Shah", "Partner",
          "Team, Implementation", "Collect onboarding files", "2026-05-15", "false", "Won" },
        "Cedar Accounting", { "Grace Kim" } },
    { { "Pet grooming renewal", "Proposal", "6400", "55", "2026-06-14", "High", "Teo Lindqvist", "Local event",
          "Starter, Support", "Address response-time concern", "2026-05-20", "true", "Best case" },
        "Seaside Pets", { "Olivia Hart" } },
    { { "Open house lead tracker", "Negotiation", "27600", "70", "2026-06-27", "High", "Ilse Marrow", "Referral",
          "Pro, Automation, Training", "Send case study and final plan", "2026-05-17", "false", "Best case" },
        "Modern Nest Realty", { "Tom Bennett" } },
    { { "Newsletter reporting", "Discovery", "8600", "35", "2026-07-22", "Low", "Ilse Marrow", "Referral",
          "Starter, Training", "Map campaign reporting needs", "2026-05-10", "false", "Pipeline" },
        "Modern Nest Realty", { "Rachel Green" } },
    { { "Store rollout plan", "Proposal", "54500", "60", "2026-06-25", "High", "Marcus Lee", "Website",
          "Team, Implementation, Support", "Confirm pilot store list", "2026-05-21", "false", "Best case" },
        "FreshCart Markets", { "Henry Adams", "Lisa Morgan" } },
    { { "Annual buying calendar", "Closed lost", "11800", "0", "2026-05-17", "Low", "Marcus Lee", "Website", "Starter",
          "Log reason and revisit in Q4", "2026-05-09", "false", "Lost" },
        "FreshCart Markets", { "Lisa Morgan" } },
    { { "Bike repair intake", "Discovery", "9300", "45", "2026-07-01", "Medium", "Priya Shah", "Instagram",
          "Starter, Automation", "Share repair-ticket demo", "2026-05-18", "false", "Pipeline" },
        "Summit Bikes", { "Zoe Carter", "Peter Hall" } },
    { { "Seasonal tune-up campaign", "New lead", "5200", "20", "2026-07-30", "Low", "Priya Shah", "Instagram",
          "Starter", "Schedule first call", "2026-05-08", "false", "Pipeline" },
        "Summit Bikes", { "Zoe Carter" } },
    { { "Corporate lunch program", "Closed won", "26400", "100", "2026-05-24", "Medium", "Teo Lindqvist", "Local event",
          "Pro, Support", "Prepare success check-in", "2026-05-13", "false", "Won" },
        "Hearthstone Catering", { "Hannah Lee", "Omar Hassan" } },
    { { "Catering expansion workflow", "Proposal", "38400", "65", "2026-06-22", "High", "Teo Lindqvist", "Local event",
          "Team, Implementation", "Review expansion timeline", "2026-05-11", "false", "Best case" },
        "Hearthstone Catering", { "Hannah Lee" } },
    { { "Installer scheduling hub", "Negotiation", "63500", "70", "2026-06-28", "High", "Ilse Marrow", "Google Ads",
          "Team, Automation, Implementation", "Get operations approval", "2026-05-22", "true", "Commit" },
        "Blue Sky Solar", { "Mei Tan", "Lucas Wright" } },
    { { "Field quote templates", "Proposal", "21400", "55", "2026-07-12", "Medium", "Ilse Marrow", "Google Ads",
          "Pro, Training", "Send quote-template mockup", "2026-05-16", "false", "Best case" },
        "Blue Sky Solar", { "Lucas Wright" } },
    { { "Spa booking follow-up", "Closed won", "12800", "100", "2026-05-21", "Medium", "Marcus Lee", "Referral",
          "Automation, Support", "Set 30-day review", "2026-05-07", "false", "Won" },
        "Willow Lane Spa", { "Clara Stone", "Iris Gomez" } },
    { { "Front desk checklist", "Discovery", "6800", "40", "2026-07-05", "Low", "Marcus Lee", "Referral",
          "Starter, Training", "Send checklist template", "2026-05-05", "false", "Pipeline" },
        "Willow Lane Spa", { "Iris Gomez" } },
    { { "Neighborhood referral program", "New lead", "7400", "25", "2026-07-14", "Low", "Ilse Marrow", "Referral",
          "Starter", "Qualify referral process", "2026-05-18", "false", "Pipeline" },
        "Willow Lane Spa", { "Clara Stone" } },
    { { "Multi-location inventory pilot", "Discovery", "19800", "35", "2026-07-28", "Medium", "Marcus Lee", "Website",
          "Pro, Implementation", "Schedule discovery workshop", "2026-05-21", "false", "Pipeline" },
        "FreshCart Markets", { "Henry Adams" } },
};

const QStringList owners { "Ilse Marrow", "Marcus Lee", "Priya Shah", "Teo Lindqvist" };
const QStringList sources { "Referral", "Website", "Walk-in", "Google Ads", "Local event", "Instagram", "Partner" };

TemplateTableDeclaration accountsTable()
{
    TemplateTableDeclaration accounts { "Accounts",
        {
            { "Company" },
            { "Industry", Type::singleSelect,
                { "Retail", "Healthcare", "Food & beverage", "Home services", "Education", "Wellness",
                    "Professional services", "Real estate", "Construction" } },
            { "Customer Type", Type::singleSelect, { "Prospect", "Active customer", "Past customer", "Partner" } },
            { "Status", Type::singleSelect,
                { "Lead", "Active", "Won", "Qualified", "Active deal", "Customer", "At risk" } },
            { "Website", Type::url },
            { "City" },
            { "State" },
            { "Owner", Type::singleSelect, owners },
            { "Annual Revenue", Type::number },
            { "Team Size", Type::number },
            { "Lead Source", Type::singleSelect, sources },
            { "Health", Type::singleSelect, { "Healthy", "Warm", "Needs attention", "At risk" } },
            { "Next Renewal", Type::date },
            { "Priority", Type::boolean },
            { "Contacts", TemplateLinkDeclaration { "Contacts", 4, TemplateLinkCount::several, 1 } },
            { "Opportunities", TemplateLinkDeclaration { "Opportunities", 7, TemplateLinkCount::several, 1 } },
            { "Contact" },
            { "Email", Type::email },
        },
        {} };
    for (const AccountRow& row : accountRows) {
        accounts.rows.append({ row.company, row.industry, row.customerType, row.status,
            QStringLiteral("https://") + domainOf(row.company), row.city, row.state, row.owner, row.revenue,
            row.teamSize, row.leadSource, row.health, row.nextRenewal, row.priority, "", "", row.contact,
            emailOf(row.contact, row.company) });
    }
    return accounts;
}

TemplateTableDeclaration contactsTable()
{
    TemplateTableDeclaration contacts { "Contacts",
        {
            { "Name" },
            { "Title" },
            { "Email", Type::email },
            { "Account", TemplateLinkDeclaration { "Accounts", 15, TemplateLinkCount::one, 1 } },
            { "Opportunities", TemplateLinkDeclaration { "Opportunities", 9, TemplateLinkCount::several, 1 } },
            { "Phone" },
            { "Buying Role", Type::singleSelect,
                { "Decision maker", "Influencer", "Finance", "Operations", "Champion" } },
            { "Preferred Channel", Type::multiSelect, { "Email", "Phone", "SMS", "In-person" } },
            { "Last Contacted", Type::date },
            { "Follow Up Needed", Type::boolean },
            { "LinkedIn", Type::url },
            { "Notes" },
            { "Email draft" },
            { "Draft email", TemplateButtonDeclaration { "Draft Email" } },
        },
        {} };
    for (const ContactRow& row : contactRows) {
        contacts.rows.append({ row.name, row.title, emailOf(row.name, row.account), "", "", row.phone, row.buyingRole,
            row.preferredChannel, row.lastContacted, row.followUpNeeded, profileOf(row.name), row.notes });
    }
    return contacts;
}

TemplateTableDeclaration opportunitiesTable()
{
    TemplateTableDeclaration opportunities { "Opportunities",
        {
            { "Opportunity" },
            { "Stage", Type::singleSelect,
                { "New lead", "Discovery", "Proposal", "Negotiation", "Closed won", "Closed lost" } },
            { "Value", Type::number },
            { "Probability", Type::number },
            { "Expected Close", Type::date },
            { "Priority", Type::singleSelect, { "High", "Medium", "Low" } },
            { "Account", TemplateLinkDeclaration { "Accounts", 16, TemplateLinkCount::one, 1 } },
            { "Account Status", TemplateLookupDeclaration { 7, 4 } },
            { "Contacts", TemplateLinkDeclaration { "Contacts", 5, TemplateLinkCount::several, 1 } },
            { "Contact Emails", TemplateLookupDeclaration { 9, 3 } },
            { "Owner", Type::singleSelect, owners },
            { "Source", Type::singleSelect, sources },
            { "Products", Type::multiSelect,
                { "Starter", "Pro", "Team", "Automation", "Implementation", "Training", "Support" } },
            { "Next Step" },
            { "Last Activity", Type::date },
            { "At Risk", Type::boolean },
            { "Forecast", Type::singleSelect, { "Commit", "Best case", "Pipeline", "Won", "Lost" } },
            { "Create Follow-up", TemplateButtonDeclaration { "Follow Up" } },
        },
        {} };
    for (const OpportunityRow& row : opportunityRows)
        opportunities.rows.append(row.values.mid(0, 6) + QStringList { "", "", "", "" } + row.values.mid(6));
    return opportunities;
}

QList<TemplateTableDeclaration> tables() { return { accountsTable(), contactsTable(), opportunitiesTable() }; }

QList<TemplateLinkGroup> links()
{
    TemplateLinkGroup contactAccounts { "Contacts", 4, {} };
    for (const ContactRow& row : contactRows)
        contactAccounts.links.append(TemplateRecordLinks { row.name, { row.account } });
    TemplateLinkGroup opportunityAccounts { "Opportunities", 7, {} };
    TemplateLinkGroup opportunityContacts { "Opportunities", 9, {} };
    for (qsizetype i = 0; i < opportunityRows.size(); ++i) {
        const int record = int(i + 1);
        opportunityAccounts.links.append(TemplateRecordLinks { record, { opportunityRows[i].account } });
        TemplateRecordLinks contacts { record, {} };
        for (const QString& contact : opportunityRows[i].contacts)
            contacts.targets.append(contact);
        opportunityContacts.links.append(contacts);
    }
    return { contactAccounts, opportunityAccounts, opportunityContacts };
}

QList<SheetView> accountViews()
{
    QList<SheetView> views {
        makeTemplateView("All accounts", SheetViewType::grid, TemplateViewDefault::yes),
        makeTemplateView(
            "Active", SheetViewType::grid, TemplateViewDefault::no, { { 4, ViewFilterOperation::equals, "Active" } }),
        makeTemplateView(
            "To contact", SheetViewType::grid, TemplateViewDefault::no, { { 4, ViewFilterOperation::equals, "Lead" } }),
    };
    // One layout for all three: Company, Status, Contact and Email.
    for (SheetView& view : views) {
        for (qint64 column = 2; column <= 16; ++column) {
            if (column != 4)
                view.hiddenColumns.insert(column);
        }
        view.columnOrder = { 1, 4, 17, 18 };
        view.columnWidths = { { 1, 220 }, { 4, 140 }, { 17, 180 }, { 18, 240 } };
        view.frozenColumnCount = 1;
    }
    return views;
}

QList<SheetView> contactViews()
{
    SheetView all = makeTemplateView(
        "All contacts", SheetViewType::grid, TemplateViewDefault::yes, {}, { { 9, ViewSortDirection::descending } });
    SheetView followUp = makeTemplateView("Needs follow-up", SheetViewType::grid, TemplateViewDefault::no,
        { { 10, ViewFilterOperation::equals, "true" } }, { { 9, ViewSortDirection::ascending } });
    all.frozenColumnCount = 1;
    followUp.frozenColumnCount = 1;
    return { all, followUp };
}

QList<SheetView> opportunityViews(const TemplateBlueprint& blueprint)
{
    SheetView pipeline = makeTemplateView("Pipeline", SheetViewType::grid, TemplateViewDefault::yes, {},
        { { 5, ViewSortDirection::ascending }, { 3, ViewSortDirection::descending } });
    pipeline.frozenColumnCount = 1;
    SheetView board = makeTemplateView("Board by stage", SheetViewType::kanban, TemplateViewDefault::no);
    board.kanban.groupFieldID = blueprint.fieldID(u"Opportunities", 2);
    for (const qint64 column : { 3, 5, 6, 7, 11, 14 })
        board.kanban.visibleFieldIDs.append(blueprint.fieldID(u"Opportunities", column));
    SheetView atRisk = makeTemplateView("At risk deals", SheetViewType::grid, TemplateViewDefault::no,
        { { 16, ViewFilterOperation::equals, "true" } }, { { 3, ViewSortDirection::descending } });
    atRisk.frozenColumnCount = 1;
    return { pipeline, board, atRisk };
}

QList<Automation> automations(const TemplateBlueprint& blueprint)
{
    const QUuid contacts = blueprint.tableID(u"Contacts");
    const QUuid opportunities = blueprint.tableID(u"Opportunities");
    const auto contact = [&](qint64 column) { return blueprint.fieldToken(u"Contacts", column); };
    const auto opportunity = [&](qint64 column) { return blueprint.fieldToken(u"Opportunities", column); };

    const AutomationAction draft = makeTemplateStep(AutomationActionKind::useAI, std::nullopt, std::nullopt,
        "Draft a concise follow-up email for this CRM contact.\n\nContact: " + contact(1) + "\nEmail: " + contact(3)
            + "\nAccount: " + contact(4) + "\nLast contacted: " + contact(9) + "\nFollow up needed: " + contact(10)
            + "\nNotes: " + contact(12));
    const Automation draftEmail = makeTemplateAutomation("Draft contact email", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, contacts, blueprint.fieldID(u"Contacts", 14)),
        { draft,
            makeTemplateStep(AutomationActionKind::updateField, contacts, blueprint.fieldID(u"Contacts", 13),
                templateOutputToken(draft.id)) },
        0);

    const Automation followUp = makeTemplateAutomation("Create follow-up", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, opportunities, blueprint.fieldID(u"Opportunities", 18)),
        { makeTemplateStep(AutomationActionKind::updateField, opportunities, blueprint.fieldID(u"Opportunities", 14),
            "Follow up on " + opportunity(1) + " with " + opportunity(11) + " before " + opportunity(5)
                + ". Current stage: " + opportunity(2) + ".") },
        1);

    const Automation stale = makeTemplateAutomation("Flag stale deals", TemplateAutomationState::disabled,
        makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, opportunities, std::nullopt,
            {
                { blueprint.fieldID(u"Opportunities", 2), ViewFilterOperation::notEquals, "Closed won" },
                { blueprint.fieldID(u"Opportunities", 15), ViewFilterOperation::lessThan, "{{today-14}}" },
            }),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt,
            "Review stale deal: " + opportunity(1) + " last touched on " + opportunity(15) + ".") },
        2);
    return { draftEmail, followUp, stale };
}

} // namespace salesCRM
} // namespace

TemplateModel SalesCRMTemplate::makeTemplateModel()
{
    using namespace salesCRM;
    const TemplateBlueprint blueprint(tables());
    return assembleTemplateModel("Sales CRM",
        { blueprint.makeSheet(u"Accounts", accountViews()), blueprint.makeSheet(u"Contacts", contactViews()),
            blueprint.makeSheet(u"Opportunities", opportunityViews(blueprint)) },
        0, automations(blueprint), blueprint.makeLinks(links()));
}

} // namespace zavovoz
