// Step tests: choosing the sample record, the performers, and the test runner's checks.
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
#include "Store/Selection/StoreSelection.h"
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

const QString separator = QStringLiteral(" \u00B7 ");

bool rowHasValue(const TableDataRow& row, const QList<TableDataField>& fields)
{
    for (const TableDataField& field : fields) {
        const auto cell = row.cellsByFieldID.constFind(field.id);
        if (cell == row.cellsByFieldID.cend())
            continue;
        if (!cell->rawValue.isBlank())
            return true;
        if (cell->computedValue() && !TextServices::trimmed(*cell->computedValue()).isEmpty())
            return true;
    }
    return false;
}

const SpreadsheetSheet* tableWithID(const Workbook& workbook, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.id() == *id)
            return &table;
    }
    return nullptr;
}

AutomationActionTestReport failedReport(
    const QUuid& automationID, const QUuid& actionID, const QString& message, const QDateTime& startedAt)
{
    AutomationActionTestReport report;
    report.id = QUuid::createUuid();
    report.automationID = automationID;
    report.actionID = actionID;
    report.status = AutomationActionTestStatus::failed;
    report.message = message;
    report.startedAt = startedAt;
    report.finishedAt = TimeStamps::now();
    return report;
}

// The report of a step that ran, with the test output a success leaves for later steps.
AutomationActionTestReport reportFromLog(const QUuid& automationID, const AutomationAction& action,
    const AutomationActionTestStepLog& log, const AutomationRunTrigger& trigger, const QDateTime& startedAt)
{
    AutomationActionTestReport report = failedReport(automationID, action.id, log.message, startedAt);
    report.steps = { log };
    if (log.status == AutomationActionTestStatus::failed)
        return report;
    report.status = AutomationActionTestStatus::succeeded;
    report.message = AutomationActionTestReport::completedMessage();
    if (log.output) {
        AutomationActionTestOutput output;
        output.actionID = action.id;
        output.key = AutomationStepOutputKey::response;
        output.value = *log.output;
        output.renderedInput = log.renderedInput;
        output.message = log.message;
        output.tableID = trigger.tableID;
        output.recordID = trigger.recordID;
        output.actionSignature = TestSupport::automationActionSignature(action);
        output.createdAt = TimeStamps::now();
        report.testOutput = output;
    }
    return report;
}

// The manual run a test of a step stands for, on the sample record.
AutomationRunTrigger manualTestTrigger(const Automation& automation, const QUuid& recordID)
{
    AutomationRunTrigger trigger;
    trigger.eventKind = AutomationRunEventKind::manualRun;
    trigger.tableID = *automation.trigger.tableID;
    trigger.buttonFieldID = automation.trigger.fieldID;
    trigger.fieldID = automation.trigger.fieldID;
    trigger.recordID = recordID;
    trigger.depth = 0;
    if (automation.schedule)
        trigger.scheduleID = automation.schedule->id();
    return trigger;
}

} // namespace

StoreActionTests::StoreActionTests(
    StoreContext& store, StoreAreas& areas, std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient)
    : m_store(store)
    , m_areas(areas)
    , m_cloudClient(std::move(cloudClient))
{
}

bool StoreActionTests::hasSavedAppConnection(const AutomationAction& action) const
{
    return m_areas.automations().hasSavedAppConnection(action);
}

// --- sample records ---

std::optional<qint64> StoreActionTests::selectedRecordDisplayIndex(const SpreadsheetSheet& table) const
{
    if (m_store.workbook().sheets().isEmpty() || m_store.workbook().activeSheet().id() != table.id())
        return std::nullopt;
    const qint64 row = m_store.selectedCell().row.number();
    const qint64 first = table.firstRecordRow();
    if (row < first)
        return std::nullopt;
    return row - first;
}

std::optional<TableDataWindow> StoreActionTests::loadAutomationTableWindow(
    const SpreadsheetSheet& table, qint64 start, qint64 end) const
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID)
        return std::nullopt;
    const SheetView& view = table.activeView();
    const QList<ViewFilterRule> filters = view.activeFilters();
    const QList<ViewSortRule> sorts = view.sorts;
    try {
        const ProjectLocation location = m_store.projectRepository().projectLocation(*projectID);
        return BusyRetryPolicy::standard().run([&] {
            ProjectDatabase database = m_store.projectRepository().openProjectDatabase(location.dbPath);
            return ProjectRepository::loadTableDataWindow(
                table.id(), filters, sorts, std::max<qint64>(start, 0), end, database.connection());
        });
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<StoreActionTests::SampleRow> StoreActionTests::automationSampleRecord(
    const SpreadsheetSheet& table, SampleSource source) const
{
    const std::optional<qint64> selected = selectedRecordDisplayIndex(table);
    QList<TableDataWindow> windows;
    const auto add = [&windows](const TableDataWindow& window) {
        for (const TableDataWindow& held : windows) {
            if (held.offset == window.offset && held.rows.size() == window.rows.size())
                return;
        }
        windows.append(window);
    };
    if (const std::optional<TableDataWindow> loaded = m_store.activeTableDataWindow();
        loaded && loaded->tableID == table.id())
        windows.append(*loaded);
    const bool readingDatabase = source == SampleSource::projectFile;
    if (readingDatabase && selected) {
        if (const std::optional<TableDataWindow> read = loadAutomationTableWindow(table, *selected, *selected + 1))
            add(*read);
    }
    if (readingDatabase) {
        if (const std::optional<TableDataWindow> read = loadAutomationTableWindow(table, 0, 50))
            add(*read);
    }
    if (selected) {
        for (const TableDataWindow& window : windows) {
            for (const TableDataRow& row : window.rows) {
                if (row.displayIndex == *selected && rowHasValue(row, window.fields))
                    return SampleRow { window, row };
            }
        }
    }
    for (const TableDataWindow& window : windows) {
        for (const TableDataRow& row : window.rows) {
            if (rowHasValue(row, window.fields))
                return SampleRow { window, row };
        }
    }
    return std::nullopt;
}

std::optional<QString> StoreActionTests::automationPreviewRecord(const Automation& automation) const
{
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet* table = tableWithID(workbook, automation.trigger.tableID);
    if (!table)
        return std::nullopt;
    // The record the selected cell shows, which on a sorted page is not the table's row at the
    // grid's place.
    const std::optional<TableCell> selected = m_areas.selection().selectedTableCell();
    if (selected && !workbook.sheets().isEmpty() && workbook.activeSheet().id() == table->id()) {
        const qint64 row = selected->row.number();
        const qint64 first = table->firstRecordRow();
        if (row >= first && row <= table->rowCountHint() && !TestSupport::isAutomationSheetRowBlank(row, *table)
            && row - first < table->recordIDs().size())
            return table->name() + separator + TestSupport::automationSheetRowLabel(row, *table);
    }
    if (const std::optional<SampleRow> sample = automationSampleRecord(*table, SampleSource::loadedRows))
        return table->name() + separator + TestSupport::automationSampleRowLabel(sample->row, sample->window.fields);
    if (table->recordIDs().isEmpty())
        return std::nullopt;
    return table->name() + QStringLiteral(" \u00B7 first available record");
}

// --- performers ---

std::unique_ptr<AutomationHTTPPerforming> StoreActionTests::automationHTTPPerformer()
{
    return AutomationHTTPPerforming::selected(QCoreApplication::arguments());
}

std::shared_ptr<LocalAIService> StoreActionTests::automationLocalAIService(const QString&) const
{
    if (qEnvironmentVariable(localAIMockVariable) == QStringLiteral("1") || isMockedSelfCheckLaunch())
        return std::make_shared<LocalAIService>(std::make_shared<MockLocalAIModel>());
    if (m_store.modelInstaller().canRunActiveModel())
        return std::make_shared<LocalAIService>(makeActiveLocalAIModel());
    throw AutomationActionTestError(QStringLiteral("Set up Local AI to test this action"));
}

void StoreActionTests::captureTestNotificationMessage(const QString& text, std::optional<QString>& capture)
{
    capture = text;
}

bool StoreActionTests::notificationsUseMock()
{
    return qEnvironmentVariable(notificationsMockVariable) == QStringLiteral("1") || isMockedSelfCheckLaunch();
}

// --- the test ---

std::optional<QString> StoreActionTests::webhookSamplePayload(const QUuid& automationID) const
{
    const QHash<QUuid, ZavovozCloudAutomationWebhook>& webhooks = m_store.cloudSession().automationWebhooks();
    const auto webhook = webhooks.constFind(automationID);
    if (webhook == webhooks.cend() || !webhook->samplePayloadJSON)
        return std::nullopt;
    const QString payload = TextServices::trimmed(*webhook->samplePayloadJSON);
    return payload.isEmpty() ? std::nullopt : std::optional<QString>(payload);
}

std::optional<StoreActionTests::TestSampleRecord> StoreActionTests::automationTestSampleRecord(
    const QUuid& tableID, Workbook& copy) const
{
    const std::optional<qsizetype> index = copy.indexOfSheet(tableID);
    if (!index)
        return std::nullopt;
    SpreadsheetSheet table = copy.sheets().at(*index);
    if (const std::optional<SampleRow> sample = automationSampleRecord(table, SampleSource::projectFile)) {
        const qint64 row = TestSupport::materializeAutomationSampleRow(sample->row, sample->window, table);
        copy.mutableSheets()[*index] = table;
        return TestSampleRecord { sample->row.id, row,
            TestSupport::automationSampleRowLabel(sample->row, sample->window.fields) };
    }
    const qint64 first = table.firstRecordRow();
    const Workbook live = m_store.workbook();
    const std::optional<TableCell> selected = m_areas.selection().selectedTableCell();
    if (selected && !live.sheets().isEmpty() && live.activeSheet().id() == table.id()) {
        const qint64 row = selected->row.number();
        if (row >= first && row <= table.rowCountHint() && !TestSupport::isAutomationSheetRowBlank(row, table)
            && row - first < table.recordIDs().size())
            return TestSampleRecord { table.recordIDs().at(row - first), row,
                TestSupport::automationSheetRowLabel(row, table) };
    }
    for (qsizetype i = 0; i < table.recordIDs().size(); ++i) {
        const qint64 row = i + first;
        if (row > table.rowCountHint())
            break;
        if (!TestSupport::isAutomationSheetRowBlank(row, table))
            return TestSampleRecord { table.recordIDs().at(i), row, TestSupport::automationSheetRowLabel(row, table) };
    }
    return std::nullopt;
}

void StoreActionTests::testAutomationAction(const QUuid& automationID, const QUuid& actionID,
    const std::optional<AutomationAction>& draftAction, const std::optional<Automation>& draftAutomation,
    ReportDone done)
{
    const QDateTime startedAt = TimeStamps::now();
    const Workbook live = m_store.workbook();
    const auto stored = std::find_if(live.automations().cbegin(), live.automations().cend(),
        [&](const Automation& automation) { return automation.id == automationID; });
    if (stored == live.automations().cend()) {
        done(failedReport(automationID, actionID, QStringLiteral("Automation was deleted"), startedAt));
        return;
    }
    Automation automation = draftAutomation ? *draftAutomation : *stored;
    QList<AutomationAction> steps = automation.resolvedActions();
    const auto found
        = std::find_if(steps.cbegin(), steps.cend(), [&](const AutomationAction& step) { return step.id == actionID; });
    if (found == steps.cend()) {
        done(failedReport(automationID, actionID, QStringLiteral("Action was deleted"), startedAt));
        return;
    }
    const qsizetype position = found - steps.cbegin();
    if (draftAction) {
        steps[position] = *draftAction;
        automation.actions = steps;
        automation.action = steps.constFirst();
    }
    if (automation.trigger.kind == AutomationTriggerKind::webhookReceived) {
        testWebhookAutomationAction(automationID, actionID, automation, steps, position, startedAt, std::move(done));
        return;
    }
    testRecordAutomationAction(automationID, actionID, automation, steps, position, live, startedAt, std::move(done));
}

void StoreActionTests::testRecordAutomationAction(const QUuid& automationID, const QUuid& actionID,
    const Automation& automation, const QList<AutomationAction>& steps, qsizetype position, const Workbook& live,
    const QDateTime& startedAt, ReportDone done)
{
    const AutomationAction action = steps.at(position);
    Workbook copy = live;
    const SpreadsheetSheet* table = tableWithID(copy, automation.trigger.tableID);
    if (!table) {
        done(failedReport(automationID, actionID, QStringLiteral("Choose a trigger table"), startedAt));
        return;
    }
    const QString tableName = table->name();
    const std::optional<TestSampleRecord> sample = automationTestSampleRecord(table->id(), copy);
    if (!sample) {
        AutomationActionTestReport report = failedReport(automationID, actionID,
            QStringLiteral("No sample record found in ") + tableName
                + QStringLiteral(". Add a record with at least one value, or switch to a view that shows one, then "
                                 "test again."),
            startedAt);
        report.tableName = tableName;
        done(report);
        return;
    }

    const AutomationRunTrigger trigger = manualTestTrigger(automation, sample->recordID);
    const auto withSample = [tableName, sample](AutomationActionTestReport report) {
        report.tableName = tableName;
        report.recordName = sample->name;
        report.recordID = sample->recordID;
        return report;
    };
    const auto failedWithLog = [&](const QString& message) {
        AutomationActionTestReport report = failedReport(automationID, actionID, message, startedAt);
        report.steps = { TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, message) };
        done(withSample(report));
    };
    const AutomationValidation validation = AutomationEngine::validateAction(
        action, automation, copy, [this](const AutomationAction& step) { return hasSavedAppConnection(step); });
    if (!validation.isRunnable) {
        failedWithLog(validation.message);
        return;
    }
    auto context = std::make_shared<AutomationRunContext>();
    if (const std::optional<QString> missing
        = TestSupport::missingUpstreamTestOutputMessage(action, position, steps, automation, trigger)) {
        failedWithLog(*missing);
        return;
    }
    TestSupport::seedUpstreamTestOutputs(action, position, steps, automation, trigger, context->outputs);
    runActionTestStep(action, position, automation, trigger, copy, context,
        [automationID, action, trigger, startedAt, withSample, done = std::move(done)](
            AutomationActionTestStepLog log) {
            done(withSample(reportFromLog(automationID, action, log, trigger, startedAt)));
        });
}

void StoreActionTests::testWebhookAutomationAction(const QUuid& automationID, const QUuid& actionID,
    const Automation& automation, const QList<AutomationAction>& steps, qsizetype position, const QDateTime& startedAt,
    ReportDone done)
{
    const AutomationAction action = steps.at(position);
    if (action.kind != AutomationActionKind::useAI && action.kind != AutomationActionKind::showNotification) {
        done(failedReport(
            automationID, actionID, QStringLiteral("Send a webhook request to run this action."), startedAt));
        return;
    }
    const std::optional<QString> payload = webhookSamplePayload(automationID);
    if (!payload) {
        done(failedReport(automationID, actionID, QStringLiteral("Send a JSON request first."), startedAt));
        return;
    }
    AutomationRunTrigger trigger;
    trigger.eventKind = AutomationRunEventKind::webhookReceived;
    trigger.tableID = QUuid::createUuid();
    trigger.recordID = QUuid::createUuid();
    trigger.depth = 0;
    trigger.webhookPayloadJSON = *payload;
    const Workbook copy = m_store.workbook();
    const AutomationValidation validation = AutomationEngine::validateAction(
        action, automation, copy, [this](const AutomationAction& step) { return hasSavedAppConnection(step); });
    if (!validation.isRunnable) {
        AutomationActionTestReport report = failedReport(automationID, actionID, validation.message, startedAt);
        report.steps
            = { TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, validation.message) };
        done(report);
        return;
    }
    auto context = std::make_shared<AutomationRunContext>();
    context->triggerOutputs.insert(AutomationTriggerOutputSource::webhookPayload, *payload);
    runActionTestStep(action, position, automation, trigger, copy, context,
        [automationID, action, trigger, startedAt, done = std::move(done)](
            AutomationActionTestStepLog log) { done(reportFromLog(automationID, action, log, trigger, startedAt)); });
}

void StoreActionTests::runActionTestStep(const AutomationAction& action, qsizetype position,
    const Automation& automation, const AutomationRunTrigger& trigger, Workbook copy, Context context, LogDone done)
{
    switch (action.kind) {
    case AutomationActionKind::updateField:
    case AutomationActionKind::createRecord:
        done(engineDryRun(action, position, automation, trigger, copy, *context));
        return;
    case AutomationActionKind::app:
        testAppAction(action, position, trigger, copy, std::move(context), std::move(done));
        return;
    case AutomationActionKind::httpRequest:
        testHTTPRequestStep(action, position, trigger, copy, std::move(context), std::move(done));
        return;
    case AutomationActionKind::useAI:
        testUseAIStep(action, position, trigger, copy, std::move(context), std::move(done));
        return;
    case AutomationActionKind::showNotification:
        testNotificationStep(action, position, trigger, copy, std::move(context), std::move(done));
        return;
    case AutomationActionKind::browseWeb:
        break;
    }
    // Validation refuses browse-web steps before a test gets here.
    done(TestSupport::stepLog(
        action, position, AutomationActionTestStatus::failed, QStringLiteral("Browse web is no longer available")));
}

AutomationActionTestStepLog StoreActionTests::engineDryRun(const AutomationAction& action, qsizetype position,
    const Automation& automation, const AutomationRunTrigger& trigger, Workbook& copy,
    AutomationRunContext& context) const
{
    auto capture = std::make_shared<std::optional<QString>>();
    AutomationEngine engine;
    engine.notificationHandler = [capture](const QString& text) { captureTestNotificationMessage(text, *capture); };
    if (const std::optional<QUuid> projectID = m_store.activeProjectID()) {
        ProjectRepository* repository = &m_store.projectRepository();
        engine.linkedRecordTargetResolver = [repository, id = *projectID](const QUuid& record, const QUuid& field) {
            try {
                return repository->linkedRecordIDs(record, field, id);
            } catch (...) {
                return QList<QUuid>();
            }
        };
    }
    engine.hasSavedAppConnection = [this](const AutomationAction& step) { return hasSavedAppConnection(step); };
    AutomationWorkbookIndex index;
    const QUuid automationID = automation.id;
    const AutomationRunSummary summary = engine.execute(
        action, automation, trigger, copy, context,
        [](AutomationActionKind kind) {
            return kind == AutomationActionKind::updateField || kind == AutomationActionKind::createRecord
                || kind == AutomationActionKind::browseWeb;
        },
        [automationID](const Automation& candidate) { return candidate.id == automationID; }, {}, index);
    if (summary.results.isEmpty())
        return TestSupport::stepLog(
            action, position, AutomationActionTestStatus::failed, QStringLiteral("Action could not run"));
    const AutomationRunResult& result = summary.results.constFirst();
    const std::optional<QString> output
        = result.actionOutput ? TestSupport::trimmedOrNone(result.actionOutput->value) : std::nullopt;
    if (summary.appliedCount < 1) {
        AutomationActionTestStepLog log
            = TestSupport::stepLog(action, position, AutomationActionTestStatus::failed, result.message);
        log.renderedInput = TestSupport::trimmedOrNone(result.renderedValue);
        log.output = output;
        return log;
    }
    AutomationActionTestStepLog log = TestSupport::stepLog(
        action, position, AutomationActionTestStatus::succeeded, TestSupport::automationTestStepSummary(action));
    log.renderedInput = TestSupport::trimmedOrNone(result.renderedValue);
    log.output = result.actionOutput ? output : TestSupport::trimmedOrNone(*capture);
    log.targetDescription = TestSupport::automationTestTargetDescription(action, automation, result, copy);
    return log;
}

void StoreActionTests::testNotificationStep(const AutomationAction& action, qsizetype position,
    const AutomationRunTrigger& trigger, const Workbook& copy, Context context, LogDone done)
{
    std::optional<QString> message;
    try {
        message = StoreAutomations::renderAutomationTemplate(
            action, trigger, context->outputs, context->triggerOutputs, copy);
    } catch (...) {
        done(TestSupport::stepLog(action, position, AutomationActionTestStatus::failed,
            StoreAutomations::localizedErrorMessage(
                std::current_exception(), QStringLiteral("Notification message could not be rendered"))));
        return;
    }
    if (!message) {
        done(TestSupport::stepLog(
            action, position, AutomationActionTestStatus::failed, QStringLiteral("Enter a notification message")));
        return;
    }
    // A test shows the notification the way a run would.
    if (!m_notifier)
        m_notifier = makeAutomationNotifier(m_areas.toasts());
    const QString shownMessage = *message;
    m_notifier->showAutomationNotification(shownMessage,
        [action, position, shownMessage, context, done = std::move(done)](bool shown, const QString& answer) {
            if (shown)
                context->setOutput(shownMessage, action.id);
            const QString failure
                = answer.trimmed().isEmpty() ? QStringLiteral("Notification could not be shown") : answer;
            AutomationActionTestStepLog log = TestSupport::stepLog(action, position,
                shown ? AutomationActionTestStatus::succeeded : AutomationActionTestStatus::failed,
                shown ? QStringLiteral("Showed notification") : failure);
            log.renderedInput = TestSupport::trimmedOrNone(shownMessage);
            log.output = TestSupport::trimmedOrNone(shownMessage);
            log.targetDescription = QStringLiteral("Desktop notification");
            done(log);
        });
}

} // namespace zavovoz
