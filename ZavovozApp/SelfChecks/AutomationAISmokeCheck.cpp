// The self-check's run, its waits and what every check shares: preparing a store, awaiting a
// step test, and the automation values the checks build.
#include "SelfChecks/AutomationAISmokeCheck.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace zavovoz {

namespace {

constexpr std::chrono::milliseconds pollInterval { 50 };
// A step test answers within seconds under the mocks; one that never answers ends the check
// instead of the process hanging.
constexpr std::chrono::milliseconds actionTestLimit { 60'000 };

qint64 deadlineAfter(double seconds) { return QDateTime::currentMSecsSinceEpoch() + qint64(seconds * 1000.0); }

bool hasWork(SpreadsheetStore& store)
{
    // An app run writes the cells it changed through the save queue after its steps: until the
    // queue has written them the project file does not hold the run's result.
    return store.cellRunServices().isLocalAIRunning() || store.automationServices().hasAppAutomationRun()
        || store.closing().hasUnwrittenSaves();
}

} // namespace

AutomationAISmokeCheck::CheckStore::CheckStore() = default;
AutomationAISmokeCheck::CheckStore::CheckStore(CheckStore&&) noexcept = default;
AutomationAISmokeCheck::CheckStore& AutomationAISmokeCheck::CheckStore::operator=(CheckStore&&) noexcept = default;
AutomationAISmokeCheck::CheckStore::~CheckStore() { store.reset(); }

void AutomationAISmokeCheck::run()
{
    // The checks' projects live in this library only; its folder goes with it, whether the run
    // passes or not.
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    repository.deleteAllProjects();
    checkAIPromptCells(repository);
    checkCompanySearchAppAction(repository);
    checkUseAIButtonChain(repository);
    checkActionDryRuns(repository);
    checkWindowedActionDryRun(repository);
}

void AutomationAISmokeCheck::pause(std::chrono::milliseconds interval)
{
    QEventLoop loop;
    QTimer::singleShot(interval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void AutomationAISmokeCheck::waitForAutomationWork(SpreadsheetStore& store, double timeoutSeconds)
{
    const qint64 deadline = deadlineAfter(timeoutSeconds);
    while (hasWork(store) && QDateTime::currentMSecsSinceEpoch() < deadline)
        pause(pollInterval);
    if (!hasWork(store) && !store.aiRun().isLocalAIRunActive())
        return;
    throw AutomationAISmokeCheckError(QStringLiteral("Use AI automation did not finish"));
}

void AutomationAISmokeCheck::waitForActiveTableWindow(
    SpreadsheetStore& store, const QString& description, double timeoutSeconds)
{
    const qint64 deadline = deadlineAfter(timeoutSeconds);
    for (;;) {
        // The time is looked at first: a window that came during the last pause is too late.
        if (QDateTime::currentMSecsSinceEpoch() >= deadline)
            throw AutomationAISmokeCheckError(QStringLiteral("Timed out waiting for ") + description);
        // The table shown now: a project being opened shows its own once its shell is read, off
        // the main thread.
        const std::optional<TableDataWindow> window = store.activeTableDataWindow();
        if (window && window->tableID == store.workbook().activeSheet().id()) {
            if (const std::optional<QString>& alert = store.alertMessage())
                throw AutomationAISmokeCheckError(
                    QStringLiteral("Store reported an alert during ") + description + QStringLiteral(": ") + *alert);
            return;
        }
        pause(pollInterval);
    }
}

AutomationAISmokeCheck::CheckStore AutomationAISmokeCheck::makeCheckStore(
    ProjectRepository& repository, bool startScreenRecentsEnabled, const StoreServices& services)
{
    CheckStore check;
    check.identity = std::make_unique<CloudIdentityModel>();
    check.store = std::make_unique<SpreadsheetStore>(repository, startScreenRecentsEnabled, *check.identity, services);
    return check;
}

AutomationAISmokeCheck::CheckStore AutomationAISmokeCheck::prepareCheckStore(
    ProjectRepository& repository, const QUuid& projectID)
{
    CheckStore check = makeCheckStore(repository, true);
    SpreadsheetStore& store = *check.store;
    store.opening().activateLibraryProject(projectID, repository.openProject(projectID));
    // A new store reads which app connections hold a credential in the background; a press
    // before that answer would find none.
    const qint64 deadline = deadlineAfter(waitTimeoutSeconds);
    while (store.appConnections().isRefreshing() && QDateTime::currentMSecsSinceEpoch() < deadline)
        pause(pollInterval);
    return check;
}

AutomationActionTestReport AutomationAISmokeCheck::testAction(SpreadsheetStore& store, const QUuid& automationID,
    const QUuid& actionID, const std::optional<AutomationAction>& draftAction,
    const std::optional<Automation>& draftAutomation)
{
    // The answer may come at once or from the event loop, and a late one lands nowhere.
    struct Waiting {
        std::optional<AutomationActionTestReport> report;
        QPointer<QEventLoop> loop;
    };
    auto waiting = std::make_shared<Waiting>();
    store.actionTests().testAutomationAction(
        automationID, actionID, draftAction, draftAutomation, [waiting](AutomationActionTestReport report) {
            waiting->report = std::move(report);
            if (waiting->loop)
                waiting->loop->quit();
        });
    if (!waiting->report) {
        QEventLoop loop;
        waiting->loop = &loop;
        QTimer::singleShot(actionTestLimit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!waiting->report)
        throw AutomationAISmokeCheckError(QStringLiteral("Automation action test did not finish"));
    return *waiting->report;
}

AutomationAISmokeCheck::SampleProject AutomationAISmokeCheck::starterProject(
    ProjectRepository& repository, const QString& name)
{
    SampleProject project;
    project.id = repository.createProject(Workbook(1, name, { ProjectRepository::makeStarterTable() }, 0, {}, {}));
    project.workbook = repository.openProject(project.id);
    project.table = project.workbook.activeSheet();
    return project;
}

void AutomationAISmokeCheck::saveSampleProject(
    ProjectRepository& repository, SampleProject& project, const QList<Automation>& automations)
{
    project.workbook.setActiveSheet(project.table);
    project.workbook.setAutomations(automations);
    repository.saveWorkbookFully(project.workbook, project.id, {}, ProjectRepository::LibraryUpdate::refresh);
}

void AutomationAISmokeCheck::setCell(SpreadsheetSheet& table, qint64 row, qint64 column, const QString& text)
{
    table.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(text));
}

FieldOptions AutomationAISmokeCheck::buttonField(const QString& label)
{
    FieldOptions options;
    options.button = ButtonFieldOptions(ButtonFieldAction::sendSMS, label, std::nullopt, {}, {}, {});
    return options;
}

QString AutomationAISmokeCheck::fieldToken(const QUuid& fieldID)
{
    return QStringLiteral("{{field:") + UuidText::format(fieldID) + QStringLiteral("}}");
}

QString AutomationAISmokeCheck::outputToken(const QUuid& actionID)
{
    return QStringLiteral("{{action:") + UuidText::format(actionID) + QStringLiteral(":response}}");
}

AutomationAction AutomationAISmokeCheck::step(AutomationActionKind kind)
{
    AutomationAction action;
    action.id = QUuid::createUuid();
    action.kind = kind;
    action.isSelected = true;
    return action;
}

Automation AutomationAISmokeCheck::automation(
    const QString& name, const AutomationTrigger& trigger, const QList<AutomationAction>& steps)
{
    const QDateTime now = TimeStamps::now();
    return Automation::make(QUuid::createUuid(), name, true, trigger,
        steps.isEmpty() ? AutomationAction::make() : steps.constFirst(), steps, std::nullopt, {}, now, now, 0);
}

AutomationTrigger AutomationAISmokeCheck::buttonTrigger(const QUuid& tableID, const QUuid& buttonFieldID)
{
    return AutomationTrigger::make(AutomationTriggerKind::buttonClick, tableID, buttonFieldID, std::nullopt,
        std::nullopt, {},
        AutomationTrigger::isConfigured(AutomationTriggerKind::buttonClick, tableID, buttonFieldID, {}));
}

} // namespace zavovoz
