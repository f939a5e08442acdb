#pragma once
// The built-in apps' side of an app step: credentials (environment first, then the credential
// store) and whether a connection is usable, the Quorvane and PostHog requests, the Reddit
// search through the cloud, and the dispatch that turns a step into its request, an answer
// into the step's output and a failure into the sentence a user reads. Static members only;
// nothing is cached, so a changed variable or a new key applies to the next call. Any thread.

#include "Automation/AutomationAppRegistry.h"
#include "Automation/AutomationAppRenderedRequest.h"
#include "Automation/AutomationHTTPResponse.h"
#include "Automation/AutomationRedditSearch.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <exception>
#include <optional>

namespace zavovoz {

class AutomationAppConnector {
public:
    AutomationAppConnector() = delete;

    using InputValues = QHash<QString, QString>;

    enum class QuorvaneAction {
        companySearch,
        enrichCompany,
        startEnrichment,
        checkEnrichmentJob,
        radarFeed,
        radarSubscriptions,
    };
    enum class PostHogAction { fetchUserEvents, trackEvent, identifyUser };
    enum class JSONLayout { compact, pretty };

    static inline const QString postHogService = QStringLiteral("app.zavovoz.automation.posthog");
    static inline const QString quorvaneService = QStringLiteral("app.zavovoz.automation.quorvane");
    static inline const QString quorvaneAccount = QStringLiteral("api-key");
    static inline const QString projectTokenName = QStringLiteral("project-token");
    static inline const QString personalAPIKeyName = QStringLiteral("personal-api-key");
    static inline const QString projectIDName = QStringLiteral("project-id");
    static inline const QString regionName = QStringLiteral("region");
    // The company-search key of self-checks, which only the mock performer receives there.
    static inline const QString quorvaneMockAPIKey = QStringLiteral("zavovoz-mock-key-0001");

    // Base URL settings, so that tests reach fakes; each is trimmed and used when not blank.
    static constexpr char quorvaneBaseURLVariable[] = "ZAVOVOZ_QUORVANE_API_BASE_URL";
    static constexpr char postHogUSAPIBaseURLVariable[] = "ZAVOVOZ_POSTHOG_US_API_BASE_URL";
    static constexpr char postHogEUAPIBaseURLVariable[] = "ZAVOVOZ_POSTHOG_EU_API_BASE_URL";
    static constexpr char postHogUSCaptureBaseURLVariable[] = "ZAVOVOZ_POSTHOG_US_CAPTURE_BASE_URL";
    static constexpr char postHogEUCaptureBaseURLVariable[] = "ZAVOVOZ_POSTHOG_EU_CAPTURE_BASE_URL";

    // "Label: value", "(empty)" for a missing value; an advanced input without a value gives
    // no line.
    static std::optional<QString> previewLine(
        const AutomationAppInputFieldDefinition& field, const InputValues& inputValues);

    // --- credentials ---

    // ZAVOVOZ_DISABLE_KEYCHAIN or ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN exactly "1", or a launch
    // argument of an automated run.
    static bool isKeychainDisabled();
    // None when reads are off or blocked, the item is missing or the store fails; a dismissed
    // prompt or a refusal blocks later reads until a save succeeds.
    static std::optional<QString> keychainString(const QString& service, const QString& account);
    static bool keychainReadsBlocked();
    static QString postHogKeychainAccount(QStringView connectionID, const QString& name);
    // Untrimmed when it comes from the store; stored values only for "posthog.default".
    static std::optional<QString> postHogCredential(const QString& name, QStringView connectionID);
    static std::optional<QString> postHogProjectID(QStringView connectionID);
    static QString postHogRegion(QStringView connectionID); // "us" or "eu"
    static std::optional<QString> quorvaneAPIKey(QStringView connectionID);
    static bool isQuorvaneMockEnabled();

    static bool postHogProjectToken(QStringView connectionID);
    static bool hasPostHogQueryCredentials(QStringView connectionID);
    static bool hasPostHogConnection(QStringView connectionID);
    static bool hasQuorvaneAPIKey(QStringView connectionID);
    static bool hasSavedConnection(QStringView appID, QStringView connectionID);
    static bool hasSavedConnectionForAction(const AutomationAction& action);
    static bool isRedditConnected();
    static void setRedditConnected(bool connected);

    // Saves throw AutomationAppConnectorError for a blank key, token or project ID and
    // CredentialStoreError when the store does not take the value.
    static void saveQuorvaneAPIKey(QStringView key);
    static void savePostHogCredential(const QString& value, const QString& name, QStringView connectionID);
    static void savePostHogCaptureConnection(QStringView projectToken, QStringView region);
    static void savePostHogQueryConnection(QStringView personalAPIKey, QStringView projectID, QStringView region);
    static void savePostHogRegion(QStringView region);

    // --- Quorvane ---

    static QuorvaneAction quorvaneAction(QStringView actionID);
    static AutomationHTTPRequest quorvaneRequest(
        QuorvaneAction action, const InputValues& inputValues, const QString& apiKey);
    static QString quorvaneURL(QStringView path);
    static QString quorvaneFormattedInput(const AutomationAppActionDefinition& action, const InputValues& inputValues);

    // Input readers: trimmed; missing or blank gives none (or an empty list) and never fails.
    static std::optional<QString> optionalTextInput(const std::optional<QString>& text);
    static QStringList listInput(const std::optional<QString>& text, const QString& label);
    static std::optional<QJsonArray> jsonArrayInput(const std::optional<QString>& text, const QString& label);
    // An integer value, or a double one for a fraction or an exponent.
    static std::optional<QJsonValue> nonNegativeNumberInput(const std::optional<QString>& text, const QString& label);
    static std::optional<qint64> nonNegativeIntegerInput(const std::optional<QString>& text, const QString& label);
    static std::optional<bool> booleanInput(const std::optional<QString>& text, const QString& label);
    // A decimal integer with an optional sign that fits 64 bits; nothing else.
    static std::optional<qint64> decimalIntegerInput(QStringView text);

    // --- PostHog ---

    static PostHogAction postHogAction(QStringView actionID);
    static qint64 clampedIntegerInput(
        const std::optional<QString>& text, qint64 fallback, qint64 minimum, qint64 maximum);
    static QString postHogEventsQueryBody(const InputValues& inputValues);
    static QString postHogQueryURL(QStringView connectionID);
    static QString postHogPersonalAPIKey(QStringView connectionID);
    static QJsonObject jsonObjectInput(const QString& text, const QString& label);
    static QJsonObject postHogProperties(const std::optional<QString>& text);
    static std::optional<QJsonObject> postHogGroups(const std::optional<QString>& text);
    static QString postHogCaptureBody(PostHogAction action, const InputValues& inputValues,
        const QJsonObject& properties, const std::optional<QJsonObject>& groups, QStringView connectionID);
    static QString postHogCaptureURL(QStringView region);
    static QString postHogFormattedInput(const AutomationAppActionDefinition& action, const InputValues& inputValues);

    // --- Reddit through the cloud ---

    static AutomationAppRenderedRedditSearch renderRedditSearch(const AutomationAction& action,
        const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& stepOutputs,
        const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook);
    static QString redditFormattedInput(const AutomationAppActionDefinition& action, const InputValues& inputValues);
    static QString redditSearchOutput(const AutomationRedditSearchResponse& response);
    static qint64 redditLimitInput(const std::optional<QString>& text);

    // --- dispatch, outputs and error texts ---

    // Throws AutomationAppConnectorError, AutomationHTTPRequestError (invalidURL) or the
    // template renderer's errors.
    static AutomationAppRenderedRequest renderRequest(const AutomationAction& action,
        const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& stepOutputs,
        const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook);
    static QString outputText(const AutomationHTTPResponse& response, QStringView appID);
    static QString errorMessage(const std::exception& error, QStringView appID);
    static QString postHogErrorMessage(const std::exception& error);
    static QString redditErrorMessage(const std::exception& error);
    static QString quorvaneErrorMessage(const std::exception& error);
    static std::optional<QString> failureDetail(QStringView responseBody);
    static std::optional<QString> failedResponseBody(const std::exception& error);

    // Keys sorted, "/" written as "\/"; "{}" should the text not be UTF-8.
    static QString jsonText(const QJsonObject& object, JSONLayout layout = JSONLayout::compact);
    // The HogQL text literal of a value: quotes, backslashes and single quotes doubled.
    static QString hogQLStringLiteral(QStringView value);
};

} // namespace zavovoz
