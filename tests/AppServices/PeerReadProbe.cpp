// Reads one answer from a peer through one of the application's roads, in a process of its own,
// so that the most memory the read held is this process's alone. Usage:
//   PeerReadProbe <road> <url> [worker arguments...]
// with road one of worker (the worker's model-server backend, which launches the server given
// by the worker arguments and asks it for the framing named by <url>), app-model, cloud,
// identity, http-step, import, feed. Prints "outcome: <what the road said>" and
// "held: <bytes>", the rise of the peak resident size over what the process held before.
//
// Every road's deadline runs on a clock of this probe's that keeps the system's time for its
// first seconds and then leaps a day ahead: an answer that still trickles, or a peer still
// silent, meets the road's own deadline, as it is, without a test waiting for it.

#include "AI/CancellationToken.h"
#include "AI/LocalHttpExchange.h"
#include "AppServices/Updates/FeedUpdater.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"
#include "Cloud/ClerkIdentityClient.h"
#include "Cloud/CloudHTTPExchange.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "Support/InMemoryCredentialStore.h"
#include "Support/ZavovozError.h"

#include "ServerBackends.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

using namespace zavovoz;

namespace {

constexpr qint64 leapAfterMilliseconds = 5000;
constexpr qint64 leapMilliseconds = 24LL * 3600 * 1000;

qint64 probeClock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const qint64 elapsed = started.elapsed();
    return elapsed + (elapsed >= leapAfterMilliseconds ? leapMilliseconds : 0);
}

qint64 statusValue(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

template <typename T> QString awaited(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    try {
        future.waitForFinished();
        return QStringLiteral("answered");
    } catch (const ZavovozError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

class QuietDelegate final : public SoftwareUpdaterDelegate {
public:
    std::optional<std::optional<QString>> finished;
    void didFindValidUpdate(const QString&) override { }
    void didNotFindUpdate(const std::optional<QString>&) override { }
    void didFinishUpdateCycle(const std::optional<QString>& error) override { finished = error; }
    bool supportsGentleScheduledUpdateReminders() const override { return false; }
    bool shouldShowScheduledUpdate(bool) const override { return false; }
    void willShowUpdate(const QString&) override { }
    void didGiveUserAttentionToUpdate() override { }
    void willFinishUpdateSession() override { }
};

QString readThrough(const QString& road, const QString& address, const QStringList& rest)
{
    const QUrl url(address);
    if (road == QLatin1String("worker")) {
        using namespace zavovoz::worker;
        const WorkerConfiguration configuration
            = WorkerConfiguration::parse(QStringList { QStringLiteral("worker") } + rest);
        WorkerLlamaCppServerModel backend(configuration, nullptr, probeClock);
        WorkerCommand command;
        command.id = 1;
        command.type = QStringLiteral("complete");
        command.systemPrompt = QStringLiteral("Be brief.");
        command.userPrompt = QStringLiteral("fake:frame:") + address;
        QEventLoop loop;
        QString outcome;
        backend.complete(command, [&](const CompletionOutcome& ended) {
            outcome = ended.result ? QStringLiteral("answered") : ended.failureDescription;
            loop.quit();
        });
        loop.exec();
        backend.shutdown();
        return outcome;
    }
    if (road == QLatin1String("app-model")) {
        try {
            LocalHttpExchange::postJSON(url, "{}", std::chrono::seconds(120), CancellationToken(), probeClock);
            return QStringLiteral("answered");
        } catch (const LocalHttpExchange::Error& error) {
            return error.description;
        }
    }
    if (road == QLatin1String("cloud")) {
        const cloud::CloudHTTPAnswer answer = cloud::exchangeCloudHTTP(
            url, "GET", {}, std::nullopt, 60'000, cloud::CloudHTTPDeadline { probeClock, 120'000 });
        if (answer.failure)
            return answer.failure->localizedDescription;
        return answer.status ? QStringLiteral("answered") : QStringLiteral("no answer the client can use");
    }
    if (road == QLatin1String("identity")) {
        cloud::ClerkIdentityClient client(url, std::make_shared<InMemoryCredentialStore>(), nullptr, probeClock);
        try {
            client.reconfigure(QStringLiteral("pk_test_probe"), cloud::ClerkClientOptions());
            return QStringLiteral("answered");
        } catch (const ZavovozError& error) {
            return error.description();
        }
    }
    if (road == QLatin1String("http-step")) {
        const NetworkAutomationHTTPPerformer performer(20.0, probeClock);
        return awaited(performer.perform(AutomationHTTPRequest { AutomationHTTPMethod::get, address, {}, {} }));
    }
    if (road == QLatin1String("import")) {
        qputenv(GoogleSheetsImportClient::baseURLVariable, address.toUtf8());
        const GoogleSheetsImportClient client(GoogleSheetsImportClient::defaultTimeoutMilliseconds, probeClock);
        return awaited(
            client.importSheet(QStringLiteral("https://docs.google.com/spreadsheets/d/abcdefghijklmnop/edit")));
    }
    if (road == QLatin1String("feed")) {
        QuietDelegate delegate;
        FeedUpdaterSettings settings;
        settings.feedURL = url;
        settings.currentVersion = QStringLiteral("1.0");
        FeedUpdater updater(settings, delegate, nullptr, nullptr, probeClock);
        updater.start();
        updater.checkForUpdateInformation();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (delegate.finished)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        return delegate.finished->value_or(QStringLiteral("answered"));
    }
    return QStringLiteral("no such road");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: PeerReadProbe <road> <url> [worker arguments...]\n");
        return 2;
    }
    probeClock();
    // The peak from here on is the read's.
    QFile peakMark(QStringLiteral("/proc/self/clear_refs"));
    if (peakMark.open(QIODevice::WriteOnly))
        peakMark.write("5");
    peakMark.close();
    const qint64 before = statusValue("VmRSS:");
    const QString outcome = readThrough(arguments.at(1), arguments.at(2), arguments.mid(3));
    const qint64 peak = statusValue("VmHWM:");
    std::printf("outcome: %s\nheld: %lld\n", outcome.toUtf8().constData(), static_cast<long long>(peak - before));
    return 0;
}
