#pragma once
// The built-in apps that an app step can call, their actions and each action's input fields,
// with the rules that fill in a step's empty app, action and connection identifiers and the
// text shown when an app has no saved connection. Holds what checking an app step reads: an
// input's identifier, label and whether it is required. Constant; pure functions, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct AutomationAppInputFieldDefinition {
    QString id; // the key of the value in a step's input values
    QString label;
    bool isRequired = false;

    friend bool operator==(const AutomationAppInputFieldDefinition&, const AutomationAppInputFieldDefinition&)
        = default;
};

struct AutomationAppActionDefinition {
    QString id; // the app identifier, a point and the action's name
    QString appID;
    QString displayName;
    QList<AutomationAppInputFieldDefinition> inputFields; // in form order

    friend bool operator==(const AutomationAppActionDefinition&, const AutomationAppActionDefinition&) = default;
};

struct AutomationAppDefinition {
    QString id;
    QString displayName;
    QList<AutomationAppActionDefinition> actions; // in display order

    friend bool operator==(const AutomationAppDefinition&, const AutomationAppDefinition&) = default;
};

class AutomationAppRegistry {
public:
    AutomationAppRegistry() = delete;

    static inline const QString quorvaneAppID = QStringLiteral("quorvane");
    static inline const QString redditAppID = QStringLiteral("reddit");
    static inline const QString postHogAppID = QStringLiteral("posthog");
    static inline const QString companySearchActionID = QStringLiteral("quorvane.companySearch");
    static inline const QString enrichCompanyActionID = QStringLiteral("quorvane.enrichCompany");
    static inline const QString redditSearchActionID = QStringLiteral("reddit.search_posts");
    static inline const QString postHogFetchActionID = QStringLiteral("posthog.fetch_user_events");
    static inline const QString searchModeInputID = QStringLiteral("searchMode");
    static inline const QString queryInputID = QStringLiteral("query");
    static inline const QString searchModeMany = QStringLiteral("many");
    // The company-search filter inputs, in order.
    static const QStringList& companySearchFilterInputIDs();

    // Quorvane, Reddit and PostHog, in that order.
    static const QList<AutomationAppDefinition>& apps();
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
    // What to do when the resolved app has no saved connection.
    static QString missingConnectionMessage(QStringView appID);
};

} // namespace zavovoz
