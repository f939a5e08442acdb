#pragma once
// One step of a queued automation run, dispatched by its kind: update-field and create-record
// steps on the open workbook, app actions and HTTP requests through a fresh HTTP performer,
// Use AI on a fresh local model service off the main thread, notifications through the
// store's notifier. Every outcome is recorded as skipped, failed or completed against the
// project of the run (never the one open when the step ends). The action test runner reuses
// the runners of single kinds. Owned by the store's automation services; main thread only.

#include "AI/CancellationToken.h"
#include "AI/LocalAIModel.h"
#include "Automation/AutomationHTTPPerforming.h"
#include "Automation/AutomationRedditSearch.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunTrigger.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class Notifier;
class StoreAutomations;
class StoreContext;

// What the steps reach outside the workbook through; an empty member takes the default.
struct AutomationStepPerformers {
    // A fresh performer per HTTP or app step; the default is the mock or the network one.
    std::function<std::unique_ptr<AutomationHTTPPerforming>()> httpPerformer;
    // The backend of every Use AI step; the default is the mock under the mock switches, else
    // the active model when it can run, else none (the step asks for the Local AI setup).
    std::function<std::shared_ptr<LocalAIModel>()> localAIModel;
    // The cloud's Reddit search; none answers as not signed in.
    std::shared_ptr<AutomationRedditSearching> reddit;
    // Required by the runner.
    std::shared_ptr<Notifier> notifier;
};

class AutomationStepRunner {
public:
    static constexpr int useAIOutputTokens = 768;
    static const QString& useAISystemPrompt();

    // One step of a run, with the run's context (shared by the steps of one automation).
    struct Step {
        std::optional<QUuid> projectID;
        AutomationAction action;
        Automation automation;
        AutomationRunTrigger trigger;
        QDateTime startedAt;
        std::shared_ptr<AutomationRunContext> context;
        CancellationToken cancellation;
    };
    // How a step ended; a failed one ends its automation.
    enum class StepOutcome { failed, succeeded };
    using Done = std::function<void(StepOutcome outcome)>;

    AutomationStepRunner(StoreContext& store, StoreAutomations& automations, AutomationStepPerformers performers);
    AutomationStepRunner(const AutomationStepRunner&) = delete;
    AutomationStepRunner& operator=(const AutomationStepRunner&) = delete;

    // `done` is called once, on the main thread, unless this runner is destroyed first.
    void runQueuedStep(const Step& step, Done done);
    void runQueuedHTTPRequestStep(const Step& step, Done done);
    void runQueuedNotificationStep(const Step& step, Done done);
    void runQueuedUseAIStep(const Step& step, std::shared_ptr<LocalAIService> service, Done done);
    void runAppAutomationStep(const Step& step, Done done);

    // A new service for every Use AI step; none after "Set up Local AI to run this automation"
    // went to the status line and the setup was asked for.
    std::shared_ptr<LocalAIService> localAIServiceForAutomation(const QString& modelID);
    // The single-step copies outside steps are recorded against: targets cleared, and the
    // automation holding only that step.
    static AutomationAction recordCopy(const AutomationAction& action);
    static Automation singleStepAutomation(const Automation& automation, const AutomationAction& action);

    // The mock or the network performer, as the launch and the environment choose.
    static std::unique_ptr<AutomationHTTPPerforming> defaultHTTPPerformer();

    Notifier& notifier() { return *m_performers.notifier; }

private:
    // The Reddit app's search, through the store's cloud client.
    void runRedditSearchStep(const Step& step, const AutomationAction& copy, const Automation& automationCopy,
        const QString& successMessage, Done done);
    void performHTTP(const Step& step, const AutomationAction& copy, const Automation& automationCopy,
        const AutomationHTTPRequest& request, const std::optional<QString>& renderedInput,
        const std::function<QString(const std::exception_ptr&)>& failureText,
        const std::function<QString(const AutomationHTTPResponse&)>& output, const QString& successMessage, Done done);

    StoreContext& m_store;
    StoreAutomations& m_automations;
    AutomationStepPerformers m_performers;
    // Answers of outside calls are delivered in its context and dropped with it.
    QObject m_context;
};

} // namespace zavovoz
