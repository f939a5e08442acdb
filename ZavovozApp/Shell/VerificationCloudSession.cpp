/*
 * Decides whether a verification launch may use its cloud services and handles the token of its
 * session. The refusal check reads both service addresses from the environment it is given, while
 * the token is taken from the real process environment. Taking and storing are separate steps, so
 * a token can be removed from the environment and then never stored.
 */
#include "Shell/VerificationCloudSession.h"

#include "Cloud/ClerkIdentityClient.h"
#include "Store/Cloud/CloudAPIBaseURL.h"
#include "Support/CredentialStore.h"

#include <QHostAddress>
#include <QUrl>

namespace zavovoz {

namespace {

bool namesThisMachine(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

std::optional<QString> addressRefusal(
    const QProcessEnvironment& environment, const char* variable, const QString& service)
{
    const QString name = QString::fromLatin1(variable);
    const QString text = environment.value(name).trimmed();
    if (text.isEmpty())
        return service + QStringLiteral(" address is not set in ") + name + QLatin1Char('.');
    if (!namesThisMachine(QUrl(text, QUrl::StrictMode)))
        return service + QStringLiteral(" address in ") + name + QStringLiteral(" is not on this machine.");
    return std::nullopt;
}

} // namespace

std::optional<QString> VerificationCloudSession::refusal(const QProcessEnvironment& environment)
{
    // The cloud address is checked first, so when both are wrong only its sentence is returned.
    if (auto refused = addressRefusal(environment, CloudAPIBaseURL::environmentVariable, QStringLiteral("The cloud")))
        return refused;
    return addressRefusal(
        environment, cloud::ClerkIdentityClient::baseURLVariable, QStringLiteral("The identity service"));
}

std::optional<QString> VerificationCloudSession::takeClientToken()
{
    if (!qEnvironmentVariableIsSet(clientTokenVariable))
        return std::nullopt;
    const QString token = qEnvironmentVariable(clientTokenVariable).trimmed();
    // Unset before the blank check, so a variable holding only spaces leaves the environment too.
    qunsetenv(clientTokenVariable);
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

void VerificationCloudSession::storeClientToken(
    CredentialStore& credentials, const QString& keychainService, const QString& token)
{
    credentials.write(keychainService, cloud::ClerkIdentityClient::clientTokenAccount(), token);
}

} // namespace zavovoz
