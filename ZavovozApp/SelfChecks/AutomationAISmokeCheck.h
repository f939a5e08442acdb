#pragma once
// The automation AI self-check: sample projects built in a throw-away project library, each
// driven through a store of its own exactly as the views drive one (AI prompt cells,
// button-started automations with app, Use AI and Update field steps, step dry runs, and a
// table whose rows are paged), under the mock model, HTTP performer, browser, credential and
// notifications that the self-check argument switches on. Every operation blocks its caller
// while the main event loop runs on (waits poll the store every 50 ms, so the store's results
// land between polls) and throws the first failure, an AutomationAISmokeCheckError unless an
// operation it calls failed first. Main thread only.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationActionTestReport.h"
#include "Model/FieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Store/Core/StoreServices.h"

#include <QString>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

namespace zavovoz {

class CloudIdentityModel;
class ProjectRepository;
class SpreadsheetStore;

class AutomationAISmokeCheck {
public:
    // Every wait of the checks is bounded by this many seconds.
    static constexpr double waitTimeoutSeconds = 5.0;

    // The checks in their order on one temporary repository, which is gone when this returns.
    static void run();

    // Until the store runs no AI cells and no app automations and has written what they
    // changed; throws "Use AI automation did not finish" when that has not come by the
    // deadline, or when the local AI flag is still on without either run.
    static void waitForAutomationWork(SpreadsheetStore& store, double timeoutSeconds);
    // Until the store holds a row window of the table active when the wait began, which must
    // come without an alert.
    static void waitForActiveTableWindow(SpreadsheetStore& store, const QString& description, double timeoutSeconds);

    // The checks; each builds its own projects in `repository`.
    static void checkAIPromptCells(ProjectRepository& repository);
    static void checkCompanySearchAppAction(ProjectRepository& repository);
    static void checkUseAIButtonChain(ProjectRepository& repository);
    static void checkActionDryRuns(ProjectRepository& repository);
    static void checkWindowedActionDryRun(ProjectRepository& repository);

    // A check's store with the identity state of its own; the store goes first.
    struct CheckStore {
        std::unique_ptr<CloudIdentityModel> identity;
        std::unique_ptr<SpreadsheetStore> store;
        CheckStore();
        CheckStore(CheckStore&&) noexcept;
        CheckStore& operator=(CheckStore&&) noexcept;
        ~CheckStore();
    };
    static CheckStore makeCheckStore(
        ProjectRepository& repository, bool startScreenRecentsEnabled, const StoreServices& services = {});
    // A new store with the project read back from `repository` as its open document (links
    // repaired, formulas recalculated) and the project as its active one.
    static CheckStore prepareCheckStore(ProjectRepository& repository, const QUuid& projectID);

    // A step test on `store` as the automation editor starts one, waited for.
    static AutomationActionTestReport testAction(SpreadsheetStore& store, const QUuid& automationID,
        const QUuid& actionID, const std::optional<AutomationAction>& draftAction = std::nullopt,
        const std::optional<Automation>& draftAutomation = std::nullopt);

    // A new project of one starter table in `repository`, read back from it.
    struct SampleProject {
        QUuid id;
        Workbook workbook;
        SpreadsheetSheet table; // the active table, to be changed and saved back
    };
    static SampleProject starterProject(ProjectRepository& repository, const QString& name);
    // The changed table and these automations written whole into the project (and its library name).
    static void saveSampleProject(
        ProjectRepository& repository, SampleProject& project, const QList<Automation>& automations);
    static void setCell(SpreadsheetSheet& table, qint64 row, qint64 column, const QString& text);
    // Options of a button field that sends an SMS, with this label and empty templates.
    static FieldOptions buttonField(const QString& label);

    // "{{field:ID}}" and "{{action:ID:response}}" with upper-case identifiers.
    static QString fieldToken(const QUuid& fieldID);
    static QString outputToken(const QUuid& actionID);
    // A selected step of `kind` with a fresh identifier and every other setting at its default.
    static AutomationAction step(AutomationActionKind kind);
    // An enabled automation with a fresh identifier, no schedule or test outputs, made now,
    // order 0, its first step as the single legacy step.
    static Automation automation(
        const QString& name, const AutomationTrigger& trigger, const QList<AutomationAction>& steps);
    // A button trigger on the table and field, selected as configured.
    static AutomationTrigger buttonTrigger(const QUuid& tableID, const QUuid& buttonFieldID);

    // Suspends the caller for the interval while the event loop runs.
    static void pause(std::chrono::milliseconds interval);
};

} // namespace zavovoz
