#pragma once
// The built-in apps that an app step can call, their actions and each action's input fields,
// with the rules that fill in a step's empty app, action and connection identifiers, the
// default inputs of an action, the connection keys whose status the store tracks, display
// names, the rendering of an app step's inputs against its run, and the display text of an
// app's JSON answer. Constant; pure functions, any thread.

#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace zavovoz {

enum class AutomationAppInputControlKind { templateText, templateTextArea, integer, number, boolean, picker };

struct AutomationAppInputOptionDefinition {
    QString id; // the value kept when chosen; empty for "Default"
    QString label;

    friend bool operator==(const AutomationAppInputOptionDefinition&, const AutomationAppInputOptionDefinition&)
        = default;
};

struct AutomationAppInputFieldDefinition {
    QString id; // the key of the value in a step's input values
    QString label;
    QString placeholder;
    bool isRequired = false;
    bool usesTemplateEditor = false;
    bool isAdvanced = false;
    AutomationAppInputControlKind controlKind = AutomationAppInputControlKind::templateText;
    QList<AutomationAppInputOptionDefinition> options; // a picker's choices

    // Without a control kind: a text area with the template editor, else a one-line text.
    static AutomationAppInputFieldDefinition make(QString id, QString label, QString placeholder, bool isRequired,
        bool usesTemplateEditor, bool isAdvanced, std::optional<AutomationAppInputControlKind> controlKind = {},
        QList<AutomationAppInputOptionDefinition> options = {});

    friend bool operator==(const AutomationAppInputFieldDefinition&, const AutomationAppInputFieldDefinition&)
        = default;
};

struct AutomationAppActionDefinition {
    QString id; // the app identifier, a point and the action's name
    QString appID;
    QString displayName;
    QString shortDescription;
    QString symbolName;
    QList<AutomationAppInputFieldDefinition> inputFields; // in form order

    friend bool operator==(const AutomationAppActionDefinition&, const AutomationAppActionDefinition&) = default;
};

struct AutomationAppDefinition {
    QString id;
    QString displayName;
    QString shortDescription;
    QString symbolName;
    std::optional<QUrl> websiteURL;
    QList<AutomationAppActionDefinition> actions; // in display order

    friend bool operator==(const AutomationAppDefinition&, const AutomationAppDefinition&) = default;
};

// One entry of the store's app-connection status cache.
struct AutomationAppConnectionKey {
    QString appID;
    QString actionID;
    QString connectionID;

    friend bool operator==(const AutomationAppConnectionKey&, const AutomationAppConnectionKey&) = default;
};
size_t qHash(const AutomationAppConnectionKey& key, size_t seed = 0) noexcept;

class AutomationAppRegistry {
public:
    AutomationAppRegistry() = delete;

    static inline const QString quorvaneAppID = QStringLiteral("quorvane");
    static inline const QString redditAppID = QStringLiteral("reddit");
    static inline const QString postHogAppID = QStringLiteral("posthog");

    static inline const QString companySearchActionID = QStringLiteral("quorvane.companySearch");
    static inline const QString startEnrichmentActionID = QStringLiteral("quorvane.startEnrichment");
    static inline const QString checkEnrichmentJobActionID = QStringLiteral("quorvane.checkEnrichmentJob");
    static inline const QString radarFeedActionID = QStringLiteral("quorvane.radarFeed");
    static inline const QString radarSubscriptionsActionID = QStringLiteral("quorvane.radarSubscriptions");
    static inline const QString enrichCompanyActionID = QStringLiteral("quorvane.enrichCompany");
    static inline const QString redditSearchActionID = QStringLiteral("reddit.search_posts");
    static inline const QString postHogFetchActionID = QStringLiteral("posthog.fetch_user_events");
    static inline const QString postHogTrackActionID = QStringLiteral("posthog.track_event");
    static inline const QString postHogIdentifyActionID = QStringLiteral("posthog.identify_user");

    static inline const QString quorvaneDefaultConnectionID = QStringLiteral("quorvane.default");
    static inline const QString redditDefaultConnectionID = QStringLiteral("reddit.default");
    static inline const QString postHogDefaultConnectionID = QStringLiteral("posthog.default");

    // Input identifiers; one constant where several actions share a key.
    static inline const QString searchModeInputID = QStringLiteral("searchMode");
    static inline const QString queryInputID = QStringLiteral("query");
    static inline const QString countryInputID = QStringLiteral("country");
    static inline const QString industriesInputID = QStringLiteral("industries");
    static inline const QString locationsInputID = QStringLiteral("locations");
    static inline const QString locationTypeInputID = QStringLiteral("locationType");
    static inline const QString locationNameInputID = QStringLiteral("locationName");
    static inline const QString locationCountryInputID = QStringLiteral("locationCountry");
    static inline const QString minRevenueInputID = QStringLiteral("minRevenue");
    static inline const QString maxRevenueInputID = QStringLiteral("maxRevenue");
    static inline const QString minEmployeesInputID = QStringLiteral("minEmployees");
    static inline const QString maxEmployeesInputID = QStringLiteral("maxEmployees");
    static inline const QString excludeHoldingInputID = QStringLiteral("excludeHolding");
    static inline const QString excludeENKInputID = QStringLiteral("excludeENK");
    static inline const QString sortByInputID = QStringLiteral("sortBy");
    static inline const QString sortDirectionInputID = QStringLiteral("sortDirection");
    static inline const QString limitInputID = QStringLiteral("limit");
    static inline const QString offsetInputID = QStringLiteral("offset");
    static inline const QString outputInputID = QStringLiteral("output");
    static inline const QString companyNameInputID = QStringLiteral("companyName");
    static inline const QString countryCodeInputID = QStringLiteral("countryCode");
    static inline const QString personNameInputID = QStringLiteral("personName");
    static inline const QString roleInputID = QStringLiteral("role");
    static inline const QString companyWebsiteInputID = QStringLiteral("companyWebsite");
    static inline const QString companyOrgNumberInputID = QStringLiteral("companyOrgNumber");
    static inline const QString webhookURLInputID = QStringLiteral("webhookURL");
    static inline const QString sourceInputID = QStringLiteral("source");
    static inline const QString jobIDInputID = QStringLiteral("jobID");
    static inline const QString cursorInputID = QStringLiteral("cursor");
    static inline const QString signalTypeInputID = QStringLiteral("signalType");
    static inline const QString orgNumberInputID = QStringLiteral("orgNumber");
    static inline const QString sinceInputID = QStringLiteral("since");
    static inline const QString subredditInputID = QStringLiteral("subreddit");
    static inline const QString sortInputID = QStringLiteral("sort");
    static inline const QString timeInputID = QStringLiteral("time");
    static inline const QString distinctIdInputID = QStringLiteral("distinctId");
    static inline const QString eventInputID = QStringLiteral("event");
    static inline const QString lookbackDaysInputID = QStringLiteral("lookbackDays");
    static inline const QString propertiesInputID = QStringLiteral("properties");
    static inline const QString groupsInputID = QStringLiteral("groups");

    static inline const QString searchModeSingle = QStringLiteral("single");
    static inline const QString searchModeMany = QStringLiteral("many");
    static inline const QString postHogRegionEU = QStringLiteral("eu");

    // The company-search filter inputs, in order.
    static const QStringList& companySearchFilterInputIDs();

    // Quorvane, Reddit and PostHog, in that order.
    static const QList<AutomationAppDefinition>& apps();
    // The apps the editor offers: all but PostHog.
    static QList<AutomationAppDefinition> selectableApps();
    // The app with exactly this identifier (not trimmed).
    static std::optional<AutomationAppDefinition> app(QStringView appID);
    // The action of the resolved identifiers; the legacy company action only by its own
    // identifier, since no app lists it.
    static std::optional<AutomationAppActionDefinition> action(QStringView appID, QStringView actionID);

    // Trimmed; "quorvane" when empty. An unknown identifier is returned as it is.
    static QString resolvedAppID(QStringView appID);
    // Trimmed when not empty, unchecked; else the resolved app's default action.
    static QString resolvedActionID(QStringView appID, QStringView actionID);
    // Unchanged when not empty; else the resolved app's default connection.
    static QString resolvedConnectionID(QStringView appID, QStringView connectionID);
    // Not trimmed; apps outside the catalogue fall back to the company search's.
    static QString defaultActionID(QStringView appID);
    static QString defaultConnectionID(QStringView appID);
    static AutomationAppConnectionKey connectionKey(const AutomationAction& action);
    // One key per listed action with its app's default connection, in catalogue order.
    static QList<AutomationAppConnectionKey> allConnectionKeys();
    // The inputs the editor puts in when an app or action is picked; every key present.
    static QMap<QString, QString> defaultInputValues(QStringView appID, std::optional<QStringView> actionID = {});
    // What to do when the resolved app has no saved connection.
    static QString missingConnectionMessage(QStringView appID);
    // "App" or "App action" for identifiers of nothing in the catalogue.
    static QString appDisplayName(QStringView appID);
    static QString actionDisplayName(QStringView appID, QStringView actionID);
    static QString runSummary(QStringView appID);

    // --- inputs and answers ---

    // Every input of the definition rendered against the trigger record's row, today, the
    // webhook payload and earlier steps' outputs, trimmed; blank ones left out. Throws
    // AutomationAppConnectorError (missingTriggerRecord, missingRequiredInput) or the
    // renderer's error.
    static QHash<QString, QString> renderedInputValues(const AutomationAction& action,
        const AutomationAppActionDefinition& definition, const AutomationRunTrigger& trigger,
        const QHash<AutomationRunContextKey, QString>& stepOutputs,
        const QHash<AutomationTriggerOutputSource, QString>& webhookPayload, const Workbook& workbook);
    // The answer parsed as JSON, a bare value allowed; none when empty or not JSON.
    static std::optional<QJsonValue> responseJSONValue(QStringView text);
    // Objects and arrays pretty-printed with sorted keys, single values as jsonScalarText.
    static std::optional<QString> prettyResponseText(QStringView text);
    static QString jsonScalarText(const QJsonValue& value);
};

} // namespace zavovoz
