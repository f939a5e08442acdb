#include "Automation/AutomationAppRegistry.h"

#include <utility>

namespace zavovoz {

namespace {

using Kind = AutomationAppInputControlKind;
using Options = QList<AutomationAppInputOptionDefinition>;

enum class CatalogueNeed { optional, required };
enum class CatalogueEditor { plain, templated };
enum class CatalogueSection { main, advanced };

AutomationAppInputFieldDefinition catalogueField(const char* id, const char* label, const char* placeholder, Kind kind,
    CatalogueNeed need, CatalogueEditor editor, CatalogueSection section, Options options = {})
{
    return AutomationAppInputFieldDefinition::make(QString::fromUtf8(id), QString::fromUtf8(label),
        QString::fromUtf8(placeholder), need == CatalogueNeed::required, editor == CatalogueEditor::templated,
        section == CatalogueSection::advanced, kind, std::move(options));
}

AutomationAppActionDefinition catalogueAction(const char* id, const char* appID, const char* displayName,
    const char* description, const char* symbol, QList<AutomationAppInputFieldDefinition> inputs)
{
    return { QString::fromUtf8(id), QString::fromUtf8(appID), QString::fromUtf8(displayName),
        QString::fromUtf8(description), QString::fromUtf8(symbol), std::move(inputs) };
}

Options catalogueOptions(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Options options;
    for (const auto& [id, label] : pairs)
        options.append({ QString::fromUtf8(id), QString::fromUtf8(label) });
    return options;
}

constexpr auto opt = CatalogueNeed::optional;
constexpr auto req = CatalogueNeed::required;
constexpr auto plain = CatalogueEditor::plain;
constexpr auto tmpl = CatalogueEditor::templated;
constexpr auto main_ = CatalogueSection::main;
constexpr auto adv = CatalogueSection::advanced;

Options catalogueCountries() { return catalogueOptions({ { "NO", "Norway" }, { "SE", "Sweden" } }); }

// The countries after a "Default" choice, for a picker that may be left as it is.
Options catalogueCountriesOrDefault() { return catalogueOptions({ { "", "Default" } }) + catalogueCountries(); }

AutomationAppActionDefinition catalogueCompanySearch()
{
    return catalogueAction("quorvane.companySearch", "quorvane", "Company search",
        "Search companies with Quorvane filters", "building.2",
        {
            catalogueField("searchMode", "Search mode", "One company", Kind::picker, opt, plain, main_,
                catalogueOptions({ { "single", "One company" }, { "many", "Many companies" } })),
            catalogueField("query", "Name or org number", "Company name or organization number", Kind::templateText,
                opt, tmpl, main_),
            catalogueField(
                "country", "Country", "NO or SE", Kind::picker, opt, plain, main_, catalogueCountriesOrDefault()),
            catalogueField(
                "industries", "Industry codes", "Example: 62.010, 70.220", Kind::templateText, opt, tmpl, adv),
            catalogueField("locationType", "Location type", "City", Kind::picker, opt, plain, adv,
                catalogueOptions({ { "city", "City" }, { "municipality", "Municipality" }, { "county", "County" },
                    { "region", "Region" } })),
            catalogueField(
                "locationName", "Location name", "OSLO, ASKER, 03, or vestlandet", Kind::templateText, opt, tmpl, adv),
            catalogueField("locationCountry", "Location country", "Default", Kind::picker, opt, plain, adv,
                catalogueCountriesOrDefault()),
            catalogueField("minRevenue", "Minimum revenue", "10000000", Kind::number, opt, tmpl, adv),
            catalogueField("maxRevenue", "Maximum revenue", "50000000", Kind::number, opt, tmpl, adv),
            catalogueField("minEmployees", "Minimum employees", "10", Kind::integer, opt, tmpl, adv),
            catalogueField("maxEmployees", "Maximum employees", "100", Kind::integer, opt, tmpl, adv),
            catalogueField("excludeHolding", "Exclude holding", "", Kind::boolean, opt, plain, adv),
            catalogueField("excludeENK", "Exclude ENK", "", Kind::boolean, opt, plain, adv),
            catalogueField("sortBy", "Sort by", "Default", Kind::picker, opt, plain, adv,
                catalogueOptions({ { "", "Default" }, { "name", "Name" }, { "number_of_employees", "Employees" },
                    { "revenue", "Revenue" } })),
            catalogueField("sortDirection", "Sort direction", "Default", Kind::picker, opt, plain, adv,
                catalogueOptions({ { "", "Default" }, { "asc", "Ascending" }, { "desc", "Descending" } })),
            catalogueField("limit", "Limit", "10", Kind::integer, opt, tmpl, adv),
            catalogueField("offset", "Offset", "0", Kind::integer, opt, tmpl, adv),
        });
}

AutomationAppActionDefinition catalogueStartEnrichment()
{
    return catalogueAction("quorvane.startEnrichment", "quorvane", "Start enrichment job",
        "Start email and phone enrichment for one contact", "person.text.rectangle",
        {
            catalogueField("output", "Output", "email, phone", Kind::picker, req, plain, main_,
                catalogueOptions(
                    { { "email, phone", "Email and phone" }, { "email", "Email" }, { "phone", "Phone" } })),
            catalogueField("companyName", "Company name", "Example: Acme AS", Kind::templateText, req, tmpl, main_),
            catalogueField(
                "countryCode", "Country code", "NO or SE", Kind::picker, req, plain, main_, catalogueCountries()),
            catalogueField("personName", "Person name", "Example: Kari Nordmann", Kind::templateText, req, tmpl, main_),
            catalogueField("role", "Role", "Example: CEO", Kind::templateText, opt, tmpl, adv),
            catalogueField(
                "companyWebsite", "Company website", "Example: acme.example", Kind::templateText, opt, tmpl, adv),
            catalogueField("companyOrgNumber", "Company org number", "123456789", Kind::templateText, opt, tmpl, adv),
            catalogueField("webhookURL", "Webhook URL", "https://example.com/api/webhooks/enrichment",
                Kind::templateText, opt, tmpl, adv),
            catalogueField("source", "Source", "zavovoz", Kind::templateText, opt, tmpl, adv),
        });
}

AutomationAppDefinition catalogueQuorvane()
{
    return { QStringLiteral("quorvane"), QStringLiteral("Quorvane"),
        QStringLiteral("Search companies, enrich contacts, and read radar"), QStringLiteral("magnifyingglass.circle"),
        QUrl(QStringLiteral("https://quorvane.com/en")),
        {
            catalogueCompanySearch(),
            catalogueStartEnrichment(),
            catalogueAction("quorvane.checkEnrichmentJob", "quorvane", "Check enrichment job",
                "Poll a Quorvane enrichment job", "clock.arrow.circlepath",
                { catalogueField("jobID", "Job ID", "Example: 91234", Kind::templateText, req, tmpl, main_) }),
            catalogueAction("quorvane.radarFeed", "quorvane", "Radar feed", "Fetch unlocked radar events",
                "dot.radiowaves.left.and.right",
                {
                    catalogueField("limit", "Limit", "50", Kind::integer, opt, tmpl, adv),
                    catalogueField("cursor", "Cursor", "Pagination cursor", Kind::templateText, opt, tmpl, adv),
                    catalogueField("signalType", "Signal type", "Example: news_pr", Kind::templateText, opt, tmpl, adv),
                    catalogueField("orgNumber", "Org number", "123456789", Kind::templateText, opt, tmpl, adv),
                    catalogueField("since", "Since", "2026-06-07T10:00:00.000Z", Kind::templateText, opt, tmpl, adv),
                }),
            catalogueAction("quorvane.radarSubscriptions", "quorvane", "Radar subscriptions",
                "List active radar subscriptions", "bell.badge", {}),
        } };
}

AutomationAppDefinition catalogueReddit()
{
    return { QStringLiteral("reddit"), QStringLiteral("Reddit"),
        QStringLiteral("Search Reddit posts from a connected team account"),
        QStringLiteral("bubble.left.and.bubble.right"), QUrl(QStringLiteral("https://www.reddit.com")),
        {
            catalogueAction("reddit.search_posts", "reddit", "Search posts", "Find Reddit posts matching a query",
                "magnifyingglass",
                {
                    catalogueField("query", "Query", "Example: Claude Code", Kind::templateText, req, tmpl, main_),
                    catalogueField("subreddit", "Subreddit", "Optional, for example startups", Kind::templateText, opt,
                        tmpl, main_),
                    catalogueField("sort", "Sort", "Relevance", Kind::picker, opt, plain, main_,
                        catalogueOptions({ { "relevance", "Relevance" }, { "hot", "Hot" }, { "top", "Top" },
                            { "new", "New" }, { "comments", "Comments" } })),
                    catalogueField("time", "Time", "Past month", Kind::picker, opt, plain, main_,
                        catalogueOptions({ { "hour", "Past hour" }, { "day", "Past day" }, { "week", "Past week" },
                            { "month", "Past month" }, { "year", "Past year" }, { "all", "All time" } })),
                    catalogueField("limit", "Limit", "10", Kind::integer, opt, plain, main_),
                }),
        } };
}

AutomationAppDefinition cataloguePostHog()
{
    const char* groupsSample = R"({"workspace":"workspace_123"})";
    return { QStringLiteral("posthog"), QStringLiteral("PostHog"),
        QStringLiteral("Fetch analytics events or send capture events"), QStringLiteral("chart.bar.doc.horizontal"),
        QUrl(QStringLiteral("https://posthog.com")),
        {
            catalogueAction("posthog.fetch_user_events", "posthog", "Fetch user events",
                "Get recent PostHog events for one user", "person.text.rectangle",
                {
                    catalogueField("distinctId", "User ID", "Email or PostHog distinct ID", Kind::templateTextArea, req,
                        tmpl, main_),
                    catalogueField("event", "Event name", "Optional, for example $pageview", Kind::templateTextArea,
                        opt, tmpl, main_),
                    catalogueField("lookbackDays", "Last days", "30", Kind::templateText, opt, plain, main_),
                    catalogueField("limit", "Max events", "20", Kind::templateText, opt, plain, main_),
                }),
            catalogueAction("posthog.track_event", "posthog", "Send event (advanced)",
                "Send an event with properties to PostHog", "play.circle",
                {
                    catalogueField(
                        "event", "Event", "Example: automation_run", Kind::templateTextArea, req, tmpl, main_),
                    catalogueField(
                        "distinctId", "Distinct ID", "Example: user_123", Kind::templateTextArea, req, tmpl, main_),
                    catalogueField("properties", "Properties (JSON)", R"({"plan":"pro","source":"zavovoz"})",
                        Kind::templateTextArea, opt, tmpl, main_),
                    catalogueField("groups", "Groups (JSON)", groupsSample, Kind::templateTextArea, opt, tmpl, main_),
                }),
            catalogueAction("posthog.identify_user", "posthog", "Identify user (advanced)",
                "Update user properties with a $identify event", "person.crop.circle.badge.checkmark",
                {
                    catalogueField(
                        "distinctId", "Distinct ID", "Example: user_123", Kind::templateTextArea, req, tmpl, main_),
                    catalogueField("properties", "Properties (JSON)", R"({"email":"ada@example.com","plan":"pro"})",
                        Kind::templateTextArea, opt, tmpl, main_),
                    catalogueField("groups", "Groups (JSON)", groupsSample, Kind::templateTextArea, opt, tmpl, main_),
                }),
        } };
}

} // namespace

AutomationAppInputFieldDefinition AutomationAppInputFieldDefinition::make(QString id, QString label,
    QString placeholder, bool isRequired, bool usesTemplateEditor, bool isAdvanced,
    std::optional<AutomationAppInputControlKind> controlKind, QList<AutomationAppInputOptionDefinition> options)
{
    const AutomationAppInputControlKind kind
        = controlKind.value_or(usesTemplateEditor ? AutomationAppInputControlKind::templateTextArea
                                                  : AutomationAppInputControlKind::templateText);
    return { std::move(id), std::move(label), std::move(placeholder), isRequired, usesTemplateEditor, isAdvanced, kind,
        std::move(options) };
}

const QList<AutomationAppDefinition>& AutomationAppRegistry::apps()
{
    static const QList<AutomationAppDefinition> catalogue { catalogueQuorvane(), catalogueReddit(),
        cataloguePostHog() };
    return catalogue;
}

std::optional<AutomationAppActionDefinition> AutomationAppRegistry::action(QStringView appID, QStringView actionID)
{
    const QString app = resolvedAppID(appID);
    const QString resolved = resolvedActionID(app, actionID);
    if (app == quorvaneAppID && resolved == enrichCompanyActionID)
        return catalogueAction("quorvane.enrichCompany", "quorvane", "Enrich company (legacy)",
            "Search companies using the saved company name", "building.2",
            { catalogueField(
                "companyName", "Company name", "Example: Acme", Kind::templateTextArea, req, tmpl, main_) });
    const std::optional<AutomationAppDefinition> definition = AutomationAppRegistry::app(app);
    if (!definition)
        return std::nullopt;
    for (const AutomationAppActionDefinition& candidate : definition->actions) {
        if (candidate.id == resolved)
            return candidate;
    }
    return std::nullopt;
}

} // namespace zavovoz
