// The runners of the steps that reach outside the workbook. Each renders from the open
// workbook before its outside call and records after it against the run's own project.

#include "Store/AutomationRuns/AutomationStepRunner.h"

#include "AI/ActiveLocalAIModel.h"
#include "AI/MockLocalAIModel.h"
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppRegistry.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreContext.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/LocalAIMockSwitch.h"
#include "Store/Services/LocalModelServices.h"
#include "Store/Services/Notifier.h"
#include "Support/PoolTask.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <stdexcept>

namespace zavovoz {

namespace {

// The recording calls of StoreAutomations answer with a bool, and this turns it into the step's
// outcome. A step whose outside call worked therefore still ends as failed when recording its
// result returns false.
AutomationStepRunner::StepOutcome outcomeOf(bool succeeded)
{
    return succeeded ? AutomationStepRunner::StepOutcome::succeeded : AutomationStepRunner::StepOutcome::failed;
}

// Calls `onValue` with the future's result or `onError` with its failure, in `context`; a
// future that ends without a result (cancelled) fails with `cancelled`.
template <class T, class OnValue, class OnError>
void whenStepAnswers(QObject* context, QFuture<T> future, OnValue onValue, OnError onError)
{
    // The watcher is a child of the context, so destroying the context destroys the watcher and
    // the callbacks it holds, and neither is called after that. The future itself is not stopped
    // by this. The callbacks run on the context's thread.
    auto* watcher = new QFutureWatcher<T>(context);
    // Connected before setFuture below, so that the finished signal of a future that is already
    // done cannot be missed. The signal also comes for a cancelled future.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
        [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
            // Deletion waits for the event loop because this code runs inside a signal of the
            // watcher itself.
            watcher->deleteLater();
            QFuture<T> answered = watcher->future();
            std::exception_ptr failure;
            // The answer is held here so that the callbacks run outside the try. An exception
            // thrown by onValue would otherwise be caught as a failure of the future, and onError
            // would run as well for the same step.
            std::optional<T> value;
            try {
                // The future is finished, so this does not block; it rethrows the exception stored
                // in the future. It has to come before the count check, because a future that
                // ended with an exception has no result either and would be taken for a cancelled
                // one.
                answered.waitForFinished();
                if (answered.resultCount() == 0)
                    throw GenerationCancelled();
                value = answered.result();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                onError(failure);
            else
                onValue(std::move(*value));
        });
    watcher->setFuture(future);
}

QString errorText(const std::exception_ptr& failure, const QString& fallback)
{
    return StoreAutomations::localizedErrorMessage(failure, fallback);
}

} // namespace

// One shared instance, sent as the system prompt with each Use AI step; the step's own rendered
// template goes beside it as the prompt.
const QString& AutomationStepRunner::useAISystemPrompt()
{
    static const QString prompt = QStringLiteral("You are running inside a Zavovoz automation.\n"
                                                 "Return only the requested response.\n"
                                                 "Do not explain unless the prompt asks for an explanation.");
    return prompt;
}

AutomationStepRunner::AutomationStepRunner(
    StoreContext& store, StoreAutomations& automations, AutomationStepPerformers performers)
    : m_store(store)
    , m_automations(automations)
    , m_performers(std::move(performers))
{
    // The HTTP factory is filled in here, so performHTTP can call it without a check. An empty
    // localAIModel or reddit performer is a valid state instead, and is handled where it is used.
    if (!m_performers.httpPerformer)
        m_performers.httpPerformer = &AutomationStepRunner::defaultHTTPPerformer;
}

// Static, so its address can serve as the default factory without a runner object. The choice
// depends on the process's command-line arguments, which needs the application object to exist by
// the time a request is made.
std::unique_ptr<AutomationHTTPPerforming> AutomationStepRunner::defaultHTTPPerformer()
{
    return AutomationHTTPPerforming::selected(QCoreApplication::arguments());
}

// The action without its target table, link field and field, while everything else, including the
// templates that get rendered, stays. The steps that reach outside render from this copy and
// record under it; the workbook steps get the untouched action, since they write to those targets.
AutomationAction AutomationStepRunner::recordCopy(const AutomationAction& action)
{
    AutomationAction copy = action;
    copy.targetTableID.reset();
    copy.targetRecordLinkFieldID.reset();
    copy.targetFieldID.reset();
    return copy;
}

// Narrows the automation to the step being recorded. The step is held both as the single action
// and in the list, so both are replaced together: an automation with three steps becomes one whose
// action is the given step and whose list holds just that step.
Automation AutomationStepRunner::singleStepAutomation(const Automation& automation, const AutomationAction& action)
{
    Automation copy = automation;
    copy.action = action;
    copy.actions = { action };
    return copy;
}

// Starts one step and reports through done. Workbook steps, and steps that cannot be rendered or
// set up, call done before this method returns; steps that reach outside call it later from the
// event loop. The caller must be ready for both, and must not count on done coming at all once the
// runner is destroyed.
void AutomationStepRunner::runQueuedStep(const Step& step, Done done)
{
    switch (step.action.kind) {
    case AutomationActionKind::updateField:
    case AutomationActionKind::createRecord:
        done(outcomeOf(m_automations.runWorkbookAutomationStep(
            step.projectID, step.action, step.automation, step.trigger, *step.context, step.startedAt)));
        return;
    case AutomationActionKind::app:
        runAppAutomationStep(step, std::move(done));
        return;
    case AutomationActionKind::httpRequest:
        runQueuedHTTPRequestStep(step, std::move(done));
        return;
    case AutomationActionKind::useAI: {
        // Asked for before the prompt is rendered, so a missing model is reported ahead of a
        // template error.
        std::shared_ptr<LocalAIService> service = localAIServiceForAutomation(step.action.aiModelID);
        if (!service) {
            m_automations.recordSkippedAutomationStep(step.projectID, step.action,
                singleStepAutomation(step.automation, step.action), step.trigger,
                QStringLiteral("Set up Local AI to run this automation"), step.startedAt);
            done(StepOutcome::failed);
            return;
        }
        runQueuedUseAIStep(step, std::move(service), std::move(done));
        return;
    }
    case AutomationActionKind::showNotification:
        runQueuedNotificationStep(step, std::move(done));
        return;
    case AutomationActionKind::browseWeb:
        break;
    }
    // Validation refuses browse-web steps before a run and when it begins.
    m_automations.recordSkippedAutomationStep(step.projectID, step.action, step.automation, step.trigger,
        QStringLiteral("Browse web is no longer available"), step.startedAt);
    done(StepOutcome::failed);
}

// Picks the model source in a fixed order: the injected supplier, then the mock backend, then the
// installed active model. A null result means that no model is ready and that the user has already
// been asked to set one up.
std::shared_ptr<LocalAIService> AutomationStepRunner::localAIServiceForAutomation(const QString&)
{
    // An injected supplier settles the choice alone. When it returns null, neither the mock nor
    // the installed model is tried, and control falls through to the setup request below.
    if (m_performers.localAIModel) {
        if (std::shared_ptr<LocalAIModel> model = m_performers.localAIModel())
            return std::make_shared<LocalAIService>(std::move(model));
    } else if (usesMockLocalAIBackend()) {
        return std::make_shared<LocalAIService>(std::make_shared<MockLocalAIModel>());
    } else if (m_store.modelInstaller().canRunActiveModel()) {
        return std::make_shared<LocalAIService>(makeActiveLocalAIModel());
    }
    const QString reason = QStringLiteral("Set up Local AI to run this automation");
    // The reason goes both to the status text and to the setup request. The caller still has to
    // record the step, as this method writes nothing to the run history.
    m_store.setStatusText(reason);
    m_store.cellRunServices().requestLocalAISetup(reason);
    return nullptr;
}

// The shared path of HTTP request steps and of app steps that go through a connector. The callers
// differ in how they word a failure, turn the response into output text and name the success, so
// these come in as parameters. The request must already be rendered, because nothing here reads
// the workbook.
void AutomationStepRunner::performHTTP(const Step& step, const AutomationAction& copy, const Automation& automationCopy,
    const AutomationHTTPRequest& request, const std::optional<QString>& renderedInput,
    const std::function<QString(const std::exception_ptr&)>& failureText,
    const std::function<QString(const AutomationHTTPResponse&)>& output, const QString& successMessage, Done done)
{
    // The factory is called anew for each request. Its result is held as a shared pointer so that
    // both callbacks below can own it, which keeps the performer alive until the answer has been
    // handled.
    std::shared_ptr<AutomationHTTPPerforming> performer = m_performers.httpPerformer();
    whenStepAnswers(
        &m_context, performer->perform(request),
        [this, step, copy, automationCopy, renderedInput, output, successMessage, done, performer](
            const AutomationHTTPResponse& response) {
            done(outcomeOf(m_automations.recordCompletedAutomationStep(step.projectID, output(response), copy,
                automationCopy, step.trigger, renderedInput, *step.context, successMessage, step.startedAt)));
        },
        [this, step, copy, automationCopy, failureText, done, performer](const std::exception_ptr& failure) {
            const QString message = failureText(failure);
            // The failure is recorded without the rendered input, unlike a failed notification,
            // which passes its text along.
            m_automations.recordFailedAutomationStep(
                step.projectID, copy, automationCopy, step.trigger, message, step.startedAt, std::nullopt);
            done(StepOutcome::failed);
        });
}

void AutomationStepRunner::runQueuedHTTPRequestStep(const Step& step, Done done)
{
    const AutomationAction copy = recordCopy(step.action);
    const Automation automationCopy = singleStepAutomation(step.automation, copy);
    std::optional<AutomationHTTPRequest> request;
    // Rendering has two ways to fail: an exception, whose text becomes the message, and an empty
    // result, which means that the URL is missing. Both are recorded as skipped rather than
    // failed, since no request has gone out yet.
    try {
        request = StoreAutomations::renderAutomationHTTPRequest(
            copy, step.trigger, step.context->outputs, step.context->triggerOutputs, m_store.workbook());
    } catch (...) {
        m_automations.recordSkippedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
            errorText(std::current_exception(), QStringLiteral("HTTP request could not run")), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    if (!request) {
        m_automations.recordSkippedAutomationStep(
            step.projectID, copy, automationCopy, step.trigger, QStringLiteral("Enter URL"), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    // The preview is stored with the run history: credential headers are masked there.
    performHTTP(
        step, copy, automationCopy, *request, request->redactedFormattedInput(),
        [](const std::exception_ptr& failure) {
            return errorText(failure, QStringLiteral("HTTP request could not run"));
        },
        [](const AutomationHTTPResponse& response) { return response.formattedOutput(); },
        QStringLiteral("Sent HTTP request"), std::move(done));
}

void AutomationStepRunner::runQueuedNotificationStep(const Step& step, Done done)
{
    const AutomationAction copy = recordCopy(step.action);
    const Automation automationCopy = singleStepAutomation(step.automation, copy);
    std::optional<QString> message;
    try {
        message = StoreAutomations::renderAutomationTemplate(
            copy, step.trigger, step.context->outputs, step.context->triggerOutputs, m_store.workbook());
    } catch (...) {
        // Nothing has been shown at this point, so the step is recorded as skipped. The fallback
        // text is handed over together with the exception.
        m_automations.recordSkippedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
            errorText(std::current_exception(), QStringLiteral("Notification message could not be rendered")),
            step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    if (!message) {
        m_automations.recordSkippedAutomationStep(
            step.projectID, copy, automationCopy, step.trigger, QStringLiteral("Needs setup"), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    // The notifier takes a plain callback that is not tied to the runner's context, so it can
    // answer after the runner is gone. This pointer turns null when m_context is destroyed, and
    // the callback tests it before it touches `this`.
    const QPointer<QObject> alive(&m_context);
    const QString text = *message;
    m_performers.notifier->showAutomationNotification(
        text, [this, alive, step, copy, automationCopy, text, done](bool shown, const QString& answer) {
            if (!alive)
                return;
            // When the notification was not shown, the notifier's answer becomes the failure
            // message. The text is passed to the record in both cases; after success it serves
            // both as the step's output and as its input.
            if (shown) {
                done(outcomeOf(m_automations.recordCompletedAutomationStep(step.projectID, text, copy, automationCopy,
                    step.trigger, text, *step.context, Notifier::shownText(), step.startedAt)));
                return;
            }
            m_automations.recordFailedAutomationStep(
                step.projectID, copy, automationCopy, step.trigger, answer, step.startedAt, text);
            done(StepOutcome::failed);
        });
}

// Renders the prompt on the main thread, generates on a pool thread and records back on the main
// thread. The service must not be null; runQueuedStep checks that before the call.
void AutomationStepRunner::runQueuedUseAIStep(const Step& step, std::shared_ptr<LocalAIService> service, Done done)
{
    const AutomationAction copy = recordCopy(step.action);
    const Automation automationCopy = singleStepAutomation(step.automation, copy);
    std::optional<QString> prompt;
    try {
        prompt = StoreAutomations::renderAutomationTemplate(
            copy, step.trigger, step.context->outputs, step.context->triggerOutputs, m_store.workbook());
    } catch (...) {
        m_automations.recordSkippedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
            errorText(std::current_exception(), QStringLiteral("Local AI could not run")), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    // An empty result means that the step has no usable prompt, so it is skipped before any work
    // is put on the pool.
    if (!prompt) {
        m_automations.recordSkippedAutomationStep(
            step.projectID, copy, automationCopy, step.trigger, QStringLiteral("Needs setup"), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    const LocalAIRequest request { useAISystemPrompt(), *prompt, 0.0, useAIOutputTokens, AIResponseFormat::text };
    // A copy for the worker, which then needs nothing from the step or the runner.
    const CancellationToken cancellation = step.cancellation;
    // The backend blocks until its answer; the main thread stays free meanwhile.
    QFuture<LocalAIResponse> generation = PoolTask::run(*QThreadPool::globalInstance(),
        [service, request, cancellation] { return service->generate(request, cancellation); });
    const QString renderedPrompt = *prompt;
    whenStepAnswers(
        &m_context, generation,
        [this, step, copy, automationCopy, renderedPrompt, done](const LocalAIResponse& response) {
            done(outcomeOf(
                m_automations.recordCompletedAutomationStep(step.projectID, response.text, copy, automationCopy,
                    step.trigger, renderedPrompt, *step.context, QStringLiteral("Used AI"), step.startedAt)));
        },
        [this, step, copy, automationCopy, done](const std::exception_ptr& failure) {
            // A generation that was cancelled or ended without a result also comes through here,
            // so it is recorded as failed and done is still called.
            m_automations.recordFailedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
                errorText(failure, QStringLiteral("Local AI could not run")), step.startedAt, std::nullopt);
            done(StepOutcome::failed);
        });
}

void AutomationStepRunner::runRedditSearchStep(const Step& step, const AutomationAction& copy,
    const Automation& automationCopy, const QString& successMessage, Done done)
{
    // One copy of the open workbook, taken before the outside call and used for rendering only;
    // the answer is recorded through the project ID instead.
    const Workbook workbook = m_store.workbook();
    // An exception pointer cannot be inspected directly, so it is rethrown to get at the error.
    // Anything not derived from std::exception is mapped to the general Reddit error. The lambda
    // captures nothing, so the callback below can keep a copy past the end of this method.
    const auto redditText = [](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return AutomationAppConnector::redditErrorMessage(error);
        } catch (...) {
            return AutomationAppConnector::redditErrorMessage(AutomationRedditSearchError::other(std::nullopt));
        }
    };
    AutomationAppRenderedRedditSearch search;
    try {
        search = AutomationAppConnector::renderRedditSearch(
            copy, step.trigger, step.context->outputs, step.context->triggerOutputs, workbook);
    } catch (...) {
        m_automations.recordSkippedAutomationStep(
            step.projectID, copy, automationCopy, step.trigger, redditText(std::current_exception()), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    // Checked after rendering, so an error in the step's own settings is reported before the
    // missing connection. This case is recorded as failed, while a rendering error is recorded as
    // skipped.
    if (!m_performers.reddit) {
        // No cloud client behind this store: the search is the signed-out one.
        m_automations.recordFailedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
            redditText(std::make_exception_ptr(AutomationRedditSearchError::notConnected(QString()))), step.startedAt,
            std::nullopt);
        done(StepOutcome::failed);
        return;
    }
    // Both callbacks hold this reference, so the search object lives until its answer has been
    // handled.
    const std::shared_ptr<AutomationRedditSearching> reddit = m_performers.reddit;
    const QString formattedInput = search.formattedInput;
    whenStepAnswers(
        &m_context, reddit->searchReddit(search.request),
        [this, step, copy, automationCopy, formattedInput, successMessage, done, reddit](
            const AutomationRedditSearchResponse& response) {
            done(outcomeOf(m_automations.recordCompletedAutomationStep(step.projectID,
                AutomationAppConnector::redditSearchOutput(response), copy, automationCopy, step.trigger,
                formattedInput, *step.context, successMessage, step.startedAt)));
        },
        [this, step, copy, automationCopy, redditText, done, reddit](const std::exception_ptr& failure) {
            m_automations.recordFailedAutomationStep(
                step.projectID, copy, automationCopy, step.trigger, redditText(failure), step.startedAt, std::nullopt);
            done(StepOutcome::failed);
        });
}

void AutomationStepRunner::runAppAutomationStep(const Step& step, Done done)
{
    const AutomationAction copy = recordCopy(step.action);
    const Automation automationCopy = singleStepAutomation(step.automation, copy);
    // The resolved ID, not the one stored in the action, decides the route, the error wording and
    // the output format from here on.
    const QString appID = AutomationAppRegistry::resolvedAppID(copy.appID);
    const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(appID);
    // An ID the registry does not know gives "Ran App"; a known one gives "Ran " and its display
    // name. The text is used only if the step succeeds.
    const QString successMessage = QStringLiteral("Ran ") + (app ? app->displayName : QStringLiteral("App"));
    // Reddit searches go through their own performer and not through performHTTP, so they branch
    // off before a connector request is rendered.
    if (appID == AutomationAppRegistry::redditAppID) {
        runRedditSearchStep(step, copy, automationCopy, successMessage, std::move(done));
        return;
    }
    const Workbook workbook = m_store.workbook();
    // Holds the app ID by value, because performHTTP keeps this function until the answer comes,
    // after this method has returned. The same wording serves for rendering errors here and for
    // request errors there.
    const auto connectorText = [appID](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return AutomationAppConnector::errorMessage(error, appID);
        } catch (...) {
            return AutomationAppConnector::errorMessage(std::runtime_error(""), appID);
        }
    };
    AutomationAppRenderedRequest rendered;
    try {
        rendered = AutomationAppConnector::renderRequest(
            copy, step.trigger, step.context->outputs, step.context->triggerOutputs, workbook);
    } catch (...) {
        m_automations.recordSkippedAutomationStep(step.projectID, copy, automationCopy, step.trigger,
            connectorText(std::current_exception()), step.startedAt);
        done(StepOutcome::failed);
        return;
    }
    // The input preview comes from the connector's rendering, whereas a plain HTTP step takes it
    // from the request itself.
    performHTTP(
        step, copy, automationCopy, rendered.request, rendered.formattedInput, connectorText,
        [appID](const AutomationHTTPResponse& response) { return AutomationAppConnector::outputText(response, appID); },
        successMessage, std::move(done));
}

} // namespace zavovoz
