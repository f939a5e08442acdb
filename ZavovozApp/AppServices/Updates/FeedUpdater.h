#pragma once
// The updater of this platform: reads a small JSON feed ({"version": "2.0", "page": "..."})
// from a configured URL and compares its version with the running one. It only reports what
// it found (and, for a check the user started, tells the user); it never downloads or runs
// anything. Without a feed URL no check can start, and one the user starts says why. The feed URL comes from the
// environment variable "ZAVOVOZ_UPDATE_FEED_URL", else the settings key "ZavovozUpdateFeedURL"; automatic checking from
// "ZavovozAutomaticallyChecksForUpdates" (on when absent). Owned by the UpdateController; main thread.

#include "AppServices/Updates/SoftwareUpdater.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QProcessEnvironment;
class QSettings;

namespace zavovoz {

class BoundedHTTPExchange;
struct BoundedHTTPAnswer;
class UpdateNotices;

struct FeedUpdaterSettings {
    static constexpr const char* feedVariable = "ZAVOVOZ_UPDATE_FEED_URL";
    static constexpr const char* feedSettingsKey = "ZavovozUpdateFeedURL";
    static constexpr const char* automaticSettingsKey = "ZavovozAutomaticallyChecksForUpdates";

    QUrl feedURL; // empty: no feed, no check
    QString currentVersion;
    bool automaticallyChecks = true;

    // Only http and https feeds are taken.
    static FeedUpdaterSettings read(const QProcessEnvironment& environment, const QSettings& settings);
};

class FeedUpdater : public SoftwareUpdater {
    Q_OBJECT
public:
    // The feed is a few lines: a larger answer is not read. A check, its redirects included,
    // ends after this many of its time-outs however its answer still moves.
    static constexpr qint64 maximumFeedBytes = 64 * 1024;
    static constexpr int feedTimeoutMilliseconds = 15000;
    static constexpr int totalTimeouts = 2;
    static constexpr int maximumRedirects = 5;

    // `clock`: a steady clock in milliseconds for a check's whole time (none: the system's).
    FeedUpdater(FeedUpdaterSettings settings, SoftwareUpdaterDelegate& delegate, std::shared_ptr<UpdateNotices> notices,
        QObject* parent = nullptr, std::function<qint64()> clock = {});
    ~FeedUpdater() override;

    void start() override;
    bool isStarted() const override { return m_started; }
    bool automaticallyChecksForUpdates() const override { return m_settings.automaticallyChecks; }
    void checkForUpdateInformation() override;
    void checkForUpdates() override;
    bool canCheckForUpdates() const override;
    // Without a feed URL.
    std::optional<QString> unavailableReason() const override;

    // Compares dotted versions part by part, numbers by value ("2.0" > "1.10" > "1.9");
    // negative, zero or positive.
    static int compareVersions(const QString& left, const QString& right);

private:
    enum class CheckKind { silent, userStarted };
    void fetch(CheckKind kind);
    void send(const QUrl& url, CheckKind kind, int redirects, qint64 endsAt);
    void finish(const BoundedHTTPAnswer& answer, const QUrl& url, CheckKind kind, int redirects, qint64 endsAt);
    void report(
        CheckKind kind, const std::optional<QString>& version, const QUrl& page, const std::optional<QString>& error);

    FeedUpdaterSettings m_settings;
    SoftwareUpdaterDelegate& m_delegate;
    std::shared_ptr<UpdateNotices> m_notices;
    std::function<qint64()> m_clock;
    QPointer<BoundedHTTPExchange> m_reply;
    bool m_started = false;
};

} // namespace zavovoz
