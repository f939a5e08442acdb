#pragma once
// Where analytics comes from on this machine: the application's version facts (the bundle),
// the project token (the environment variable "ZAVOVOZ_POSTHOG_PROJECT_TOKEN", else the
// build-time default), the ingestion host (the environment variable "ZAVOVOZ_POSTHOG_HOST",
// else the settings key "ZavovozAnalyticsHost", else the EU host) and the launches in which
// analytics stays off. Values and pure functions; any thread.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <optional>

class QSettings;

namespace zavovoz {

struct AnalyticsBundle {
    std::optional<QString> shortVersion; // "app_version"
    std::optional<QString> buildVersion; // "app_build"
    std::optional<QString> defaultProjectToken; // the build setting; none in a build without one

    // This build's facts.
    static AnalyticsBundle main();
};

class AnalyticsConfiguration {
public:
    static constexpr const char* tokenVariable = "ZAVOVOZ_POSTHOG_PROJECT_TOKEN";
    static constexpr const char* hostVariable = "ZAVOVOZ_POSTHOG_HOST";
    static constexpr const char* hostSettingsKey = "ZavovozAnalyticsHost";
    static constexpr const char* defaultHost = "https://eu.i.posthog.com";

    // True in verification and self-check launches.
    static bool isDisabledForLaunch(const QStringList& arguments);
    // The trimmed first usable candidate: not blank, beginning neither with "$(" nor "<".
    static std::optional<QString> resolvedProjectToken(
        const QProcessEnvironment& environment, const AnalyticsBundle& bundle);
    static std::optional<QString> usableCandidate(QStringView candidate);
    static QUrl ingestionHost(const QProcessEnvironment& environment, const QSettings& settings);
};

} // namespace zavovoz
