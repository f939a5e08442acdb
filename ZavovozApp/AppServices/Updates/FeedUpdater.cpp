#include "AppServices/Updates/FeedUpdater.h"

#include "AppServices/Updates/UpdateNotices.h"
#include "Support/BoundedHTTPExchange.h"
#include "Support/TextServices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>

#include <algorithm>

namespace zavovoz {

namespace {

QUrl feedURLFrom(const QString& text)
{
    const QUrl url(TextServices::trimmed(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

FeedUpdaterSettings FeedUpdaterSettings::read(const QProcessEnvironment& environment, const QSettings& settings)
{
    FeedUpdaterSettings result;
    QString feed = environment.value(QLatin1String(feedVariable));
    if (TextServices::isBlank(feed))
        feed = settings.value(QLatin1String(feedSettingsKey)).toString();
    result.feedURL = feedURLFrom(feed);
    result.currentVersion = QStringLiteral(ZAVOVOZ_APP_VERSION);
    result.automaticallyChecks = settings.value(QLatin1String(automaticSettingsKey), true).toBool();
    return result;
}

FeedUpdater::FeedUpdater(FeedUpdaterSettings settings, SoftwareUpdaterDelegate& delegate,
    std::shared_ptr<UpdateNotices> notices, QObject* parent, std::function<qint64()> clock)
    : SoftwareUpdater(parent)
    , m_settings(std::move(settings))
    , m_delegate(delegate)
    , m_notices(std::move(notices))
    , m_clock(clock ? std::move(clock) : std::function<qint64()>(BoundedHTTPExchange::steadyMilliseconds))
{
}

// A check still under way ends with its exchange, a child of this.
FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
}

bool FeedUpdater::canCheckForUpdates() const { return m_started && !m_settings.feedURL.isEmpty() && !m_reply; }

void FeedUpdater::checkForUpdateInformation() { fetch(CheckKind::silent); }

std::optional<QString> FeedUpdater::unavailableReason() const
{
    if (!m_settings.feedURL.isEmpty())
        return std::nullopt;
    // Said in a person's words: where the address is set is for the README, not for this box.
    return QStringLiteral("This copy of Zavovoz has not been told where to look for updates. Newer versions "
                          "come from where you got this one.");
}

void FeedUpdater::checkForUpdates()
{
    // A press that cannot reach any feed says so rather than doing nothing.
    if (m_started && m_notices) {
        if (const std::optional<QString> reason = unavailableReason()) {
            m_notices->showUnavailable(*reason);
            return;
        }
    }
    fetch(CheckKind::userStarted);
}

void FeedUpdater::fetch(CheckKind kind)
{
    if (!canCheckForUpdates())
        return;
    send(m_settings.feedURL, kind, 0, m_clock() + totalTimeouts * qint64(feedTimeoutMilliseconds));
    emit canCheckForUpdatesChanged(false);
}

void FeedUpdater::send(const QUrl& url, CheckKind kind, int redirects, qint64 endsAt)
{
    BoundedHTTPRequest request;
    request.url = url;
    BoundedHTTPLimits limits;
    limits.answerBytes = maximumFeedBytes;
    limits.silenceMilliseconds = feedTimeoutMilliseconds;
    limits.totalMilliseconds = std::max<qint64>(0, endsAt - m_clock());
    limits.clock = m_clock;
    auto* exchange = new BoundedHTTPExchange(std::move(request), std::move(limits), this);
    m_reply = exchange;
    exchange->start([this, exchange, url, kind, redirects, endsAt](const BoundedHTTPAnswer& answer) {
        exchange->deleteLater();
        finish(answer, url, kind, redirects, endsAt);
    });
}

void FeedUpdater::finish(const BoundedHTTPAnswer& answer, const QUrl& url, CheckKind kind, int redirects, qint64 endsAt)
{
    using End = BoundedHTTPAnswer::End;
    const int status = answer.end == End::answered ? answer.status : 0;
    // A redirect is followed, never from https to http.
    if (const std::optional<QUrl> target = answer.redirectTarget(url); target && redirects < maximumRedirects) {
        send(*target, kind, redirects + 1, endsAt);
        return;
    }
    m_reply = nullptr;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    if (answer.end == End::tooLarge || answer.end == End::notHTTP) {
        report(kind, std::nullopt, {}, QStringLiteral("The update feed could not be read."));
        return;
    }
    if (answer.end == End::silent || answer.end == End::pastDeadline) {
        report(kind, std::nullopt, {}, QStringLiteral("The update feed did not answer in time."));
        return;
    }
    if (answer.end != End::answered || status != 200) {
        const QString error
            = status > 0 ? QStringLiteral("The update feed answered with status %1.").arg(status) : answer.errorString;
        report(kind, std::nullopt, {}, error);
        return;
    }
    const QByteArray& body = answer.body;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QString version = TextServices::trimmed(document.object().value(QLatin1String("version")).toString());
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || version.isEmpty()) {
        report(kind, std::nullopt, {}, QStringLiteral("The update feed could not be read."));
        return;
    }
    const QUrl page = feedURLFrom(document.object().value(QLatin1String("page")).toString());
    if (compareVersions(version, m_settings.currentVersion) > 0)
        report(kind, version, page, std::nullopt);
    else
        report(kind, std::nullopt, {}, std::nullopt);
}

void FeedUpdater::report(
    CheckKind kind, const std::optional<QString>& version, const QUrl& page, const std::optional<QString>& error)
{
    if (version) {
        m_delegate.didFindValidUpdate(*version);
        if (kind == CheckKind::userStarted) {
            m_delegate.willShowUpdate(*version);
            if (m_notices)
                m_notices->showUpdateAvailable(*version, page);
            m_delegate.didGiveUserAttentionToUpdate();
            m_delegate.willFinishUpdateSession();
        }
    } else {
        m_delegate.didNotFindUpdate(error);
        if (kind == CheckKind::userStarted && m_notices) {
            if (error)
                m_notices->showCheckFailed(*error);
            else
                m_notices->showUpToDate(m_settings.currentVersion);
        }
    }
    m_delegate.didFinishUpdateCycle(error);
}

int FeedUpdater::compareVersions(const QString& left, const QString& right)
{
    const QStringList a = left.split(u'.');
    const QStringList b = right.split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a.at(i) : QStringLiteral("0");
        const QString y = i < b.size() ? b.at(i) : QStringLiteral("0");
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue)
                return xValue < yValue ? -1 : 1;
        } else if (const int text = x.compare(y); text != 0) {
            return text < 0 ? -1 : 1;
        }
    }
    return 0;
}

} // namespace zavovoz
