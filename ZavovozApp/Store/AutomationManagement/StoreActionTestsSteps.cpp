// The step tests of app, HTTP request and Use AI steps: the request rendered and sent (or the
// model asked) on the sample record, and the log of its outcome.
#include "Store/AutomationManagement/StoreActionTests.h"

#include "AI/ActiveLocalAIModel.h"
#include "AI/MockLocalAIModel.h"
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppRegistry.h"
#include "Automation/AutomationEngine.h"
#include "Automation/AutomationHTTPRequestError.h"
#include "Automation/AutomationWorkbookIndex.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Store/AutomationManagement/AutomationActionTestSupport.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudRedditSearching.h"
#include "Store/Services/DesktopNotifier.h"
#include "Store/Services/LocalModelServices.h"
#include "Store/Services/Notifier.h"
#include "Support/LoggableURL.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"
#include "Support/SelfCheckLaunch.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>

namespace zavovoz {

namespace {

namespace TestSupport = AutomationActionTestSupport;

constexpr char logComponent[] = "AutomationActionTest";

// Hands the future's value or failure to `done` on the main thread, unless `context` goes first.
// `keep` stays alive until then (the performer behind the future).
template <class T>
void whenFinished(QObject* context, QFuture<T> future, std::shared_ptr<void> keep,
    std::function<void(std::optional<T>, std::exception_ptr)> done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context, [watcher, keep = std::move(keep), done = std::move(done)] {
            watcher->deleteLater();
            std::optional<T> value;
            std::exception_ptr failure;
            try {
                value = watcher->future().result();
            } catch (...) {
                failure = std::current_exception();
            }
            done(std::move(value), failure);
        });
    watcher->setFuture(future);
}

QString appErrorMessage(const std::exception_ptr& failure, const QString& appID)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return AutomationAppConnector::errorMessage(error, appID);
    } catch (...) {
        return AutomationAppConnector::errorMessage(std::runtime_error("unknown failure"), appID);
    }
}

std::optional<QString> appFailedBody(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return TestSupport::trimmedOrNone(AutomationAppConnector::failedResponseBody(error));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> httpFailedBody(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AutomationHTTPRequestError& error) {
        return TestSupport::trimmedOrNone(error.responseBody());
    } catch (...) {
        return std::nullopt;
    }
}

void logRenderedAppRequest(const QString& appID, const QString& actionID, const AutomationHTTPRequest& request)
{
    Logging::info(logComponent,
        QStringLiteral("Rendered app request app=%1 action=%2 method=%3 url=%4 bodyBytes=%5")
            .arg(appID, actionID,
                request.method == AutomationHTTPMethod::post ? QStringLiteral("POST") : QStringLiteral("GET"),
                LoggableURL::of(QUrl(TextServices::trimmed(request.url))))
            .arg(request.body.toUtf8().size()));
}

} // namespace

StoreActionTests::AppTestOutcomes StoreActionTests::appTestOutcomes(const AutomationAction& action, qsizetype position,
    const QString& appID, const QString& actionID, const QString& successMessage, const Context& context)
{
    const std::optional<QString> target = StoreAutomations::automationAppActionTitle(action);
    AppTestOutcomes outcomes;
    outcomes.failed = [action, position, appID, actionID, target](
                          const std::exception_ptr& failure, const std::optional<QString>& renderedInput) {
        const QString message = appErrorMessage(failure, action.appID);
        Logging::error(
            logComponent, QStringLiteral("App action test failed app=%1 action=%2: %3").arg(appID, actionID, message));
        AutomationActionTestStepLog log
            = TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, message);
        log.renderedInput = TestSupport::trimmedOrNone(renderedInput);
        log.output = appFailedBody(failure);
        log.targetDescription = target;
        return log;
    };
    outcomes.succeeded
        = [action, position, target, successMessage, context](const QString& output, const QString& renderedInput) {
              context->setOutput(output, action.id);
              AutomationActionTestStepLog log
                  = TestSupport::stepLog(action, position, AutomationActionTestStatus::succeeded, successMessage);
              log.renderedInput = TestSupport::trimmedOrNone(renderedInput);
              log.output = TestSupport::trimmedOrNone(output);
              log.targetDescription = target;
              return log;
          };
    return outcomes;
}

void StoreActionTests::testAppAction(const AutomationAction& action, qsizetype position,
    const AutomationRunTrigger& trigger, const Workbook& copy, Context context, LogDone done)
{
    const QString appID = AutomationAppRegistry::resolvedAppID(action.appID);
    const QString actionID = AutomationAppRegistry::resolvedActionID(appID, action.appActionID);
    const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(appID);
    const QString successMessage = QStringLiteral("Ran ") + (app ? app->displayName : QStringLiteral("App"));
    Logging::info(logComponent, QStringLiteral("Testing app action app=%1 action=%2").arg(appID, actionID));

    const AppTestOutcomes outcomes = appTestOutcomes(action, position, appID, actionID, successMessage, context);
    if (appID == AutomationAppRegistry::redditAppID) {
        testRedditSearchAction(action, trigger, copy, context, outcomes, std::move(done));
        return;
    }

    AutomationAppRenderedRequest rendered;
    try {
        rendered
            = AutomationAppConnector::renderRequest(action, trigger, context->outputs, context->triggerOutputs, copy);
    } catch (...) {
        done(outcomes.failed(std::current_exception(), std::nullopt));
        return;
    }
    // What the log and the report keep shows the request with its credentials hidden.
    const QString input = rendered.formattedInput + QStringLiteral("\n\n") + rendered.request.redactedFormattedInput();
    logRenderedAppRequest(appID, actionID, rendered.request);
    std::shared_ptr<AutomationHTTPPerforming> performer = automationHTTPPerformer();
    const QString rawAppID = action.appID;
    whenFinished<AutomationHTTPResponse>(&m_context, performer->perform(rendered.request), performer,
        [outcomes, input, appID, actionID, rawAppID, done](
            std::optional<AutomationHTTPResponse> response, std::exception_ptr failure) {
            if (!response) {
                done(outcomes.failed(failure, input));
                return;
            }
            Logging::info(logComponent,
                QStringLiteral("App action response app=%1 action=%2 status=%3 bodyBytes=%4")
                    .arg(appID, actionID)
                    .arg(response->statusCode)
                    .arg(response->body.toUtf8().size()));
            done(outcomes.succeeded(AutomationAppConnector::outputText(*response, rawAppID), input));
        });
}

void StoreActionTests::testRedditSearchAction(const AutomationAction& action, const AutomationRunTrigger& trigger,
    const Workbook& copy, const Context& context, const AppTestOutcomes& outcomes, LogDone done)
{
    AutomationAppRenderedRedditSearch rendered;
    try {
        rendered = AutomationAppConnector::renderRedditSearch(
            action, trigger, context->outputs, context->triggerOutputs, copy);
    } catch (...) {
        done(outcomes.failed(std::current_exception(), std::nullopt));
        return;
    }
    auto searching = std::make_shared<CloudRedditSearching>(m_cloudClient);
    const QString input = rendered.formattedInput;
    whenFinished<AutomationRedditSearchResponse>(&m_context, searching->searchReddit(rendered.request), searching,
        [outcomes, input, done](std::optional<AutomationRedditSearchResponse> response, std::exception_ptr failure) {
            if (!response) {
                done(outcomes.failed(CloudRedditSearching::redditFailure(failure), input));
                return;
            }
            done(outcomes.succeeded(AutomationAppConnector::redditSearchOutput(*response), input));
        });
}

void StoreActionTests::testHTTPRequestStep(const AutomationAction& action, qsizetype position,
    const AutomationRunTrigger& trigger, const Workbook& copy, Context context, LogDone done)
{
    const QString fallback = QStringLiteral("HTTP request could not run");
    std::optional<AutomationHTTPRequest> request;
    try {
        request = StoreAutomations::renderAutomationHTTPRequest(
            action, trigger, context->outputs, context->triggerOutputs, copy);
    } catch (...) {
        done(TestSupport::stepLog(action, position, AutomationActionTestStatus::failed,
            StoreAutomations::localizedErrorMessage(std::current_exception(), fallback)));
        return;
    }
    if (!request) {
        done(TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, QStringLiteral("Enter URL")));
        return;
    }
    // Shown and kept with credential headers, query values and body members hidden.
    const QString input = request->redactedFormattedInput();
    std::shared_ptr<AutomationHTTPPerforming> performer = automationHTTPPerformer();
    whenFinished<AutomationHTTPResponse>(&m_context, performer->perform(*request), performer,
        [action, position, input, fallback, context, done](
            std::optional<AutomationHTTPResponse> response, std::exception_ptr failure) {
            if (!response) {
                AutomationActionTestStepLog log = TestSupport::stepLog(action, position,
                    AutomationActionTestStatus::failed, StoreAutomations::localizedErrorMessage(failure, fallback));
                log.renderedInput = TestSupport::trimmedOrNone(input);
                log.output = httpFailedBody(failure);
                done(log);
                return;
            }
            const QString output = TextServices::trimmed(response->formattedOutput());
            context->setOutput(output, action.id);
            AutomationActionTestStepLog log = TestSupport::stepLog(
                action, position, AutomationActionTestStatus::succeeded, QStringLiteral("Sent HTTP request"));
            log.renderedInput = TestSupport::trimmedOrNone(input);
            log.output = TestSupport::trimmedOrNone(output);
            done(log);
        });
}

void StoreActionTests::testUseAIStep(const AutomationAction& action, qsizetype position,
    const AutomationRunTrigger& trigger, const Workbook& copy, Context context, LogDone done)
{
    const QString fallback = QStringLiteral("Local AI could not run");
    std::optional<QString> prompt;
    try {
        prompt = StoreAutomations::renderAutomationTemplate(
            action, trigger, context->outputs, context->triggerOutputs, copy);
    } catch (...) {
        done(TestSupport::stepLog(action, position, AutomationActionTestStatus::failed,
            StoreAutomations::localizedErrorMessage(std::current_exception(), fallback)));
        return;
    }
    if (!prompt) {
        done(TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, QStringLiteral("Enter input")));
        return;
    }
    const auto failed = [action, position, fallback, prompt = *prompt](const std::exception_ptr& failure) {
        AutomationActionTestStepLog log = TestSupport::stepLog(action, position, AutomationActionTestStatus::failed,
            StoreAutomations::localizedErrorMessage(failure, fallback));
        log.renderedInput = TestSupport::trimmedOrNone(prompt);
        return log;
    };
    std::shared_ptr<LocalAIService> service;
    try {
        service = automationLocalAIService(action.aiModelID);
    } catch (...) {
        done(failed(std::current_exception()));
        return;
    }
    const LocalAIRequest request { useAISystemPrompt(), *prompt, 0.0, 768, AIResponseFormat::text };
    QFuture<LocalAIResponse> generation
        = PoolTask::run(*QThreadPool::globalInstance(), [service, request] { return service->generate(request); });
    whenFinished<LocalAIResponse>(&m_context, generation, service,
        [action, position, prompt = *prompt, failed, context, done](
            std::optional<LocalAIResponse> response, std::exception_ptr failure) {
            if (!response) {
                done(failed(failure));
                return;
            }
            const QString output = TextServices::trimmed(response->text);
            context->setOutput(output, action.id);
            AutomationActionTestStepLog log = TestSupport::stepLog(
                action, position, AutomationActionTestStatus::succeeded, QStringLiteral("Used AI"));
            log.renderedInput = TestSupport::trimmedOrNone(prompt);
            log.output = TestSupport::trimmedOrNone(output);
            done(log);
        });
}

} // namespace zavovoz
