#include "Automation/AutomationAppConnector.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Support/CredentialStore.h"
#include "Support/SelfCheckLaunch.h"
#include "Support/TextServices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace zavovoz {

namespace {

// The two process-wide flags, each behind its own lock; neither lock is held across a store
// call or the other lock.
struct CredentialFlags {
    QMutex keychainLock;
    bool keychainReadsBlocked = false;
    QMutex redditConnectionLock;
    bool isRedditConnected = false;
};

CredentialFlags& credentialFlags()
{
    static CredentialFlags flags;
    return flags;
}

void setKeychainReadsBlocked(bool blocked)
{
    CredentialFlags& flags = credentialFlags();
    const QMutexLocker lock(&flags.keychainLock);
    flags.keychainReadsBlocked = blocked;
}

// The variable trimmed; none when unset or blank.
std::optional<QString> credentialEnvironment(const char* name)
{
    const QString value = TextServices::trimmed(qEnvironmentVariable(name));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool credentialEnvironmentIsOne(const char* name) { return qEnvironmentVariable(name) == QLatin1String("1"); }

QStringList credentialLaunchArguments()
{
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

QString normalisedRegion(QStringView region)
{
    return TextServices::trimmed(region).toLower() == QLatin1String("us") ? QStringLiteral("us") : QStringLiteral("eu");
}

// Saves always reach a store: the in-memory one while the keychain is bypassed.
void credentialStoreWrite(const QString& service, const QString& account, const QString& value)
{
    CredentialStore::shared(AutomationAppConnector::isKeychainDisabled())->write(service, account, value);
    setKeychainReadsBlocked(false);
}

} // namespace

bool AutomationAppConnector::isKeychainDisabled()
{
    if (credentialEnvironmentIsOne("ZAVOVOZ_DISABLE_KEYCHAIN")
        || credentialEnvironmentIsOne("ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN"))
        return true;
    static const QStringList switches { QStringLiteral("--zavovoz-disable-keychain"),
        QStringLiteral("--zavovoz-disable-automation-keychain"), QStringLiteral("--repository-smoke-test"),
        QStringLiteral("--repository-smoke-check"), QStringLiteral("--batch-bottleneck-benchmark"),
        QStringLiteral("--google-sheets-import-smoke-test"), QStringLiteral("--automation-ai-smoke-test"),
        QStringLiteral("--local-ai-smoke-test"), QStringLiteral("--cloud-sharing-diagnostics") };
    for (const QString& argument : credentialLaunchArguments()) {
        if (switches.contains(argument) || argument.startsWith(QLatin1String("--zavovoz-verification-")))
            return true;
    }
    return false;
}

bool AutomationAppConnector::keychainReadsBlocked()
{
    CredentialFlags& flags = credentialFlags();
    const QMutexLocker lock(&flags.keychainLock);
    return flags.keychainReadsBlocked;
}

std::optional<QString> AutomationAppConnector::keychainString(const QString& service, const QString& account)
{
    if (isKeychainDisabled() || keychainReadsBlocked())
        return std::nullopt;
    const CredentialReadResult result = CredentialStore::shared(false)->read(service, account);
    switch (result.status) {
    case CredentialReadResult::Status::found:
        return result.value;
    case CredentialReadResult::Status::cancelled:
    case CredentialReadResult::Status::denied:
        // One prompt the user turned down is enough: no read asks again until a save works.
        setKeychainReadsBlocked(true);
        return std::nullopt;
    case CredentialReadResult::Status::notFound:
    case CredentialReadResult::Status::unavailable:
        break;
    }
    return std::nullopt;
}

QString AutomationAppConnector::postHogKeychainAccount(QStringView connectionID, const QString& name)
{
    const QString trimmed = TextServices::trimmed(connectionID);
    return (trimmed.isEmpty() ? AutomationAppRegistry::postHogDefaultConnectionID : trimmed) + QLatin1Char(':') + name;
}

std::optional<QString> AutomationAppConnector::postHogCredential(const QString& name, QStringView connectionID)
{
    if (name == projectTokenName) {
        if (std::optional<QString> value = credentialEnvironment("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"))
            return value;
    } else if (name == personalAPIKeyName) {
        if (std::optional<QString> value = credentialEnvironment("ZAVOVOZ_POSTHOG_PERSONAL_API_KEY"))
            return value;
    }
    if (connectionID != AutomationAppRegistry::postHogDefaultConnectionID)
        return std::nullopt;
    return keychainString(postHogService, postHogKeychainAccount(connectionID, name));
}

std::optional<QString> AutomationAppConnector::postHogProjectID(QStringView connectionID)
{
    if (std::optional<QString> value = credentialEnvironment("ZAVOVOZ_POSTHOG_PROJECT_ID"))
        return value;
    if (std::optional<QString> stored = postHogCredential(projectIDName, connectionID))
        return TextServices::trimmed(*stored);
    return std::nullopt;
}

QString AutomationAppConnector::postHogRegion(QStringView connectionID)
{
    if (std::optional<QString> value = credentialEnvironment("ZAVOVOZ_POSTHOG_REGION"))
        return normalisedRegion(*value);
    const std::optional<QString> stored = postHogCredential(regionName, connectionID);
    if (stored && !TextServices::isBlank(*stored))
        return normalisedRegion(*stored);
    return AutomationAppRegistry::postHogRegionEU;
}

std::optional<QString> AutomationAppConnector::quorvaneAPIKey(QStringView connectionID)
{
    if (!connectionID.isEmpty() && connectionID != AutomationAppRegistry::quorvaneDefaultConnectionID)
        return std::nullopt;
    if (std::optional<QString> value = credentialEnvironment("ZAVOVOZ_QUORVANE_API_KEY"))
        return value;
    if (isQuorvaneMockEnabled())
        return quorvaneMockAPIKey;
    return keychainString(quorvaneService, quorvaneAccount);
}

bool AutomationAppConnector::isQuorvaneMockEnabled()
{
    if (credentialEnvironmentIsOne("ZAVOVOZ_QUORVANE_USE_MOCK")
        || credentialEnvironmentIsOne("ZAVOVOZ_HTTP_REQUEST_USE_MOCK"))
        return true;
    return isMockedSelfCheckLaunch(credentialLaunchArguments());
}

bool AutomationAppConnector::postHogProjectToken(QStringView connectionID)
{
    const std::optional<QString> token = postHogCredential(projectTokenName, connectionID);
    return token && !TextServices::isBlank(*token);
}

bool AutomationAppConnector::hasPostHogQueryCredentials(QStringView connectionID)
{
    const std::optional<QString> key = postHogCredential(personalAPIKeyName, connectionID);
    if (!key || TextServices::isBlank(*key))
        return false;
    const std::optional<QString> projectID = postHogProjectID(connectionID);
    return projectID && !projectID->isEmpty();
}

bool AutomationAppConnector::hasPostHogConnection(QStringView connectionID)
{
    return postHogProjectToken(connectionID) || hasPostHogQueryCredentials(connectionID);
}

bool AutomationAppConnector::hasQuorvaneAPIKey(QStringView connectionID)
{
    const std::optional<QString> key = quorvaneAPIKey(connectionID);
    return key && !TextServices::isBlank(*key);
}

bool AutomationAppConnector::hasSavedConnection(QStringView appID, QStringView connectionID)
{
    const QString app = AutomationAppRegistry::resolvedAppID(appID);
    const QString connection = AutomationAppRegistry::resolvedConnectionID(app, connectionID);
    if (app == AutomationAppRegistry::postHogAppID)
        return hasPostHogConnection(connection);
    if (app == AutomationAppRegistry::quorvaneAppID)
        return hasQuorvaneAPIKey(connection);
    if (app == AutomationAppRegistry::redditAppID)
        return isRedditConnected();
    return false;
}

bool AutomationAppConnector::hasSavedConnectionForAction(const AutomationAction& action)
{
    const QString app = AutomationAppRegistry::resolvedAppID(action.appID);
    if (app != AutomationAppRegistry::postHogAppID)
        return hasSavedConnection(app, action.appConnectionID);
    const QString connection = AutomationAppRegistry::resolvedConnectionID(app, action.appConnectionID);
    if (AutomationAppRegistry::resolvedActionID(app, action.appActionID) == AutomationAppRegistry::postHogFetchActionID)
        return hasPostHogQueryCredentials(connection);
    return postHogProjectToken(connection);
}

bool AutomationAppConnector::isRedditConnected()
{
    CredentialFlags& flags = credentialFlags();
    const QMutexLocker lock(&flags.redditConnectionLock);
    return flags.isRedditConnected;
}

void AutomationAppConnector::setRedditConnected(bool connected)
{
    CredentialFlags& flags = credentialFlags();
    const QMutexLocker lock(&flags.redditConnectionLock);
    flags.isRedditConnected = connected;
}

void AutomationAppConnector::saveQuorvaneAPIKey(QStringView key)
{
    const QString trimmed = TextServices::trimmed(key);
    if (trimmed.isEmpty())
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingAPIKey);
    credentialStoreWrite(quorvaneService, quorvaneAccount, trimmed);
}

void AutomationAppConnector::savePostHogCredential(const QString& value, const QString& name, QStringView connectionID)
{
    credentialStoreWrite(postHogService, postHogKeychainAccount(connectionID, name), value);
}

void AutomationAppConnector::savePostHogCaptureConnection(QStringView projectToken, QStringView region)
{
    const QString token = TextServices::trimmed(projectToken);
    if (token.isEmpty())
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingAPIKey);
    const QString& connection = AutomationAppRegistry::postHogDefaultConnectionID;
    savePostHogCredential(token, projectTokenName, connection);
    savePostHogCredential(normalisedRegion(region), regionName, connection);
}

void AutomationAppConnector::savePostHogQueryConnection(
    QStringView personalAPIKey, QStringView projectID, QStringView region)
{
    const QString& connection = AutomationAppRegistry::postHogDefaultConnectionID;
    const QString project = TextServices::trimmed(projectID);
    if (project.isEmpty())
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingProjectID);
    const QString key = TextServices::trimmed(personalAPIKey);
    if (!key.isEmpty())
        savePostHogCredential(key, personalAPIKeyName, connection);
    else if (!hasPostHogQueryCredentials(connection))
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingAPIKey);
    savePostHogCredential(project, projectIDName, connection);
    savePostHogCredential(normalisedRegion(region), regionName, connection);
}

void AutomationAppConnector::savePostHogRegion(QStringView region)
{
    const QString& connection = AutomationAppRegistry::postHogDefaultConnectionID;
    if (!hasPostHogConnection(connection))
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingAPIKey);
    savePostHogCredential(normalisedRegion(region), regionName, connection);
}

} // namespace zavovoz
