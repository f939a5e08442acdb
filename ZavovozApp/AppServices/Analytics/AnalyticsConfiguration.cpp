/*
 * Works out the analytics settings from the build's constants, the environment and the stored
 * settings. Token candidates pass through usableCandidate(), so one that is blank or looks like a
 * placeholder counts as absent.
 */
#include "AppServices/Analytics/AnalyticsConfiguration.h"

#include "AppServices/LaunchKind.h"
#include "Support/TextServices.h"

#include <QSettings>

namespace zavovoz {

namespace {

// An empty build constant becomes no value.
std::optional<QString> definedText(const char* value)
{
    const QString text = QString::fromUtf8(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

AnalyticsBundle AnalyticsBundle::main()
{
    return { definedText(ZAVOVOZ_APP_VERSION), definedText(ZAVOVOZ_APP_BUILD),
        definedText(ZAVOVOZ_POSTHOG_DEFAULT_TOKEN) };
}

bool AnalyticsConfiguration::isDisabledForLaunch(const QStringList& arguments)
{
    return LaunchKind::isAutomatedLaunch(arguments);
}

// Text such as "$(TOKEN)" or "<token>" is refused even though it isn't blank.
std::optional<QString> AnalyticsConfiguration::usableCandidate(QStringView candidate)
{
    const QString trimmed = TextServices::trimmed(candidate);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("$(")) || trimmed.startsWith(u'<'))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> AnalyticsConfiguration::resolvedProjectToken(
    const QProcessEnvironment& environment, const AnalyticsBundle& bundle)
{
    // An unset variable reads as empty text, so it falls through to the build's default just as an
    // unusable one does.
    if (const auto fromEnvironment = usableCandidate(environment.value(QLatin1String(tokenVariable))))
        return fromEnvironment;
    if (bundle.defaultProjectToken)
        return usableCandidate(*bundle.defaultProjectToken);
    return std::nullopt;
}

QUrl AnalyticsConfiguration::ingestionHost(const QProcessEnvironment& environment, const QSettings& settings)
{
    QString host = TextServices::trimmed(environment.value(QLatin1String(hostVariable)));
    if (host.isEmpty())
        host = TextServices::trimmed(settings.value(QLatin1String(hostSettingsKey)).toString());
    const QUrl url(host, QUrl::StrictMode);
    // An address without a scheme, such as "localhost", parses as a path with no host and gives
    // the default. An unusable environment value does so too, without trying the settings.
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty())
        return QUrl(QString::fromLatin1(defaultHost));
    return url;
}

} // namespace zavovoz
