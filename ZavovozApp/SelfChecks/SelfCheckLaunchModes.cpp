/*
 * Matches the process arguments against the self-check launches in a fixed order and lets the
 * first match take the launch. The checks that do real work are queued with a zero timer, so the
 * launch is answered for before they start; refusals are written straight away. Results go through
 * writeLine and endLaunch, which turn an outcome into a line of text and an exit status. The
 * import and the model completion finish in callbacks, so shared pointers keep their store or
 * thread pool alive until then.
 */
#include "SelfChecks/SelfCheckLaunchModes.h"

#include "AI/ActiveLocalAIModel.h"
#include "AI/LocalAIModel.h"
#include "AI/LocalAIWorkerClient.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportResult.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheck.h"
#include "Store/Core/GoogleSheetImport.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Support/PoolTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace zavovoz {

namespace {

// Writes UTF-8 whatever the locale and flushes at once, so the line is out before the process
// ends. The temporary bytes live until fputs returns.
void writeLine(std::FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

// Ends the launch with `status` once the event loop takes control again.
void endLaunch(int status) { QCoreApplication::exit(status); }

// Only asks the event loop to end and then returns, so a caller has to return by itself to stop
// its work.
void failLaunch(const QString& text)
{
    writeLine(stderr, text);
    endLaunch(1);
}

// A typed error's sentence, else `fallback`.
QString sentenceOf(const std::exception_ptr& failure, const QString& fallback)
{
    // Rethrowing is the way to learn the type behind an exception pointer; the pointer must not be
    // null. A typed error with an empty description also gives the fallback.
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        return error.description().isEmpty() ? fallback : error.description();
    } catch (...) {
        return fallback;
    }
}

// A typed error's sentence, else what the failure says of itself.
QString textOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        // Caught ahead of the general exception so that its own sentence is preferred; unlike in
        // sentenceOf, an empty one is passed on as it is.
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The import check's own library, identity and store; the store goes first.
struct ImportCheck {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    // Members are destroyed in reverse order, so declaring the store after the library and the
    // identity it was built with lets it go before them.
    std::unique_ptr<SpreadsheetStore> store;
    QElapsedTimer started;
};

void runGoogleSheetsImport(const QString& sheetURL)
{
    std::shared_ptr<ImportCheck> check;
    try {
        check = std::make_shared<ImportCheck>();
        // An exception while the library or the store is set up is reported here, as the import's
        // callback does not exist yet.
        check->store = std::make_unique<SpreadsheetStore>(check->repository, false, check->identity);
    } catch (...) {
        failLaunch(QStringLiteral("Google Sheets import smoke check failed: ") + textOf(std::current_exception()));
        return;
    }
    check->started.start();
    // The callback's copy of the pointer keeps library, identity and store alive while the import
    // runs on after this function returns.
    check->store->googleSheetImport().importGoogleSheet(sheetURL, [check](std::exception_ptr failure) {
        QString line;
        bool passed = false;
        try {
            // Rethrown so that a failed import, a missing project and an unreadable one all end in
            // the same handler below.
            if (failure)
                std::rethrow_exception(failure);
            const std::optional<QUuid> projectID = check->store->activeProjectID();
            if (!projectID)
                throw GoogleSheetsImportSmokeCheckError();
            // Read back through the library instead of taken from the store, so the summary
            // describes what was saved.
            const Workbook workbook = check->repository.openProject(*projectID);
            line = QStringLiteral("Google Sheets import smoke check passed in ")
                + QString::number(check->started.elapsed()) + QStringLiteral("ms: ")
                + GoogleSheetsImportResult::importLogSummary(workbook);
            // Set last: an exception from opening or summarising leaves the check failed.
            passed = true;
        } catch (...) {
            line = QStringLiteral("Google Sheets import smoke check failed: ") + textOf(std::current_exception());
        }
        // The store is let go from the event loop, not from inside its own call.
        QTimer::singleShot(0, [check, line, passed]() mutable {
            check.reset();
            writeLine(passed ? stdout : stderr, line);
            endLaunch(passed ? 0 : 1);
        });
    });
}

void runAutomationAISmokeCheck()
{
    // Kept instead of reported in the handler, so that the deferred deletions below run after a
    // failure too.
    std::optional<QString> failure;
    try {
        AutomationAISmokeCheck::run();
    } catch (...) {
        failure = sentenceOf(std::current_exception(), QStringLiteral("Automation AI smoke check failed."));
    }
    // What the checks' stores let go while they waited goes now, with its threads, before the
    // application ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (failure) {
        failLaunch(*failure);
        return;
    }
    writeLine(stdout, QStringLiteral("Automation AI smoke check passed"));
    endLaunch(0);
}

void runLocalAICompletion()
{
    // The completion blocks its thread; the event loop goes on meanwhile.
    auto pool = std::make_shared<QThreadPool>();
    pool->setMaxThreadCount(1);
    // The application as parent bounds the watcher's life; normally it deletes itself once
    // finished.
    auto* watcher = new QFutureWatcher<LocalAIResponse>(QCoreApplication::instance());
    // Connected before the future is set, so that a quick finish is not missed. The captured pool
    // stays alive until this handler is gone.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, pool] {
        watcher->deleteLater();
        std::optional<LocalAIResponse> response;
        std::exception_ptr failure;
        try {
            // Throws again here what the task threw on its own thread.
            response = watcher->future().result();
        } catch (...) {
            failure = std::current_exception();
        }
        // Stopped before the response is looked at, so that both outcomes pass through it.
        LocalAIWorkerClient& worker = LocalAIWorkerClient::shared();
        worker.cancelIdleShutdown();
        worker.shutdown();
        if (!response) {
            failLaunch(sentenceOf(failure, QStringLiteral("Local AI smoke check failed.")));
            return;
        }
        writeLine(stdout, response->text);
        // The search is case-sensitive and allows other text around the word: "OK." ends with 0,
        // "ok" with 1. The reply is printed either way.
        endLaunch(response->text.trimmed().contains(QStringLiteral("OK")) ? 0 : 1);
    });
    watcher->setFuture(PoolTask::run(*pool, [] {
        const LocalAIService service(makeActiveLocalAIModel());
        LocalAIRequest request;
        request.systemPrompt = QStringLiteral("Return exactly one word. Do not use markdown.");
        request.userPrompt = QStringLiteral("Return exactly one word: OK");
        request.temperature = 0;
        request.maxOutputTokens = 8;
        request.responseFormat = AIResponseFormat::text;
        return service.generate(request);
    }));
}

} // namespace

// The chain stops at the first mode that answers true, so with several mode arguments only the
// earliest in this order runs.
bool SelfCheckLaunchModes::takeLaunch(const QStringList& arguments)
{
    return runRepositorySmokeCheckIfRequested(arguments) || runBatchBottleneckBenchmarkIfRequested(arguments)
        || runGoogleSheetsImportSmokeCheckIfRequested(arguments) || runAutomationAISmokeCheckIfRequested(arguments)
        || runLocalAISmokeCheckIfRequested(arguments);
}

bool SelfCheckLaunchModes::runRepositorySmokeCheckIfRequested(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("--repository-smoke-test"))
        && !arguments.contains(QStringLiteral("--repository-smoke-check")))
        return false;
    failLaunch(QStringLiteral("Repository smoke check is only available in debug builds."));
    return true;
}

bool SelfCheckLaunchModes::runBatchBottleneckBenchmarkIfRequested(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("--batch-bottleneck-benchmark")))
        return false;
    failLaunch(QStringLiteral("Batch bottleneck benchmark is only available in debug builds."));
    return true;
}

bool SelfCheckLaunchModes::runGoogleSheetsImportSmokeCheckIfRequested(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--google-sheets-import-smoke-test"));
    if (at < 0)
        return false;
    // With the option as the last of two arguments, at is 1 and 2 >= 2 holds. The launch still
    // counts as taken, so the usual launch does not follow the error.
    if (at + 1 >= arguments.size()) {
        failLaunch(QStringLiteral("Google Sheets import smoke check failed: missing sheet URL"));
        return true;
    }
    const QString sheetURL = arguments.at(at + 1);
    QTimer::singleShot(0, [sheetURL] { runGoogleSheetsImport(sheetURL); });
    return true;
}

bool SelfCheckLaunchModes::runAutomationAISmokeCheckIfRequested(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("--automation-ai-smoke-test")))
        return false;
    // Its sentence is what the check writes; the routine lines of its stores (their saves among
    // them) stay off standard error, while warnings and errors still reach it.
    QLoggingCategory::setFilterRules(QStringLiteral("zavovoz.*.info=false"));
    QTimer::singleShot(0, [] { runAutomationAISmokeCheck(); });
    return true;
}

bool SelfCheckLaunchModes::runLocalAISmokeCheckIfRequested(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("--local-ai-smoke-test")))
        return false;
    QTimer::singleShot(0, [] { runLocalAICompletion(); });
    return true;
}

} // namespace zavovoz
