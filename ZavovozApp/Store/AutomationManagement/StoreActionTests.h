#pragma once
// Testing one step of an automation before it is saved: the sample record of its trigger
// table (the selected record when it holds something, else the first with a value, read from
// the project file when need be), the performers a step reaches outside through (mocks under
// the self-check modes and the mock switches) and the test itself, which runs the step once
// against a private copy of the workbook and answers a report with the step's log and the
// output later steps may be tested with. A test writes nothing into the project; what it
// shows and what the caller keeps of it carries requests with their credentials hidden.
// Reached as `store.actionTests()`; owned by its store; main thread only.

#include "AI/LocalAIModel.h"
#include "Automation/AutomationHTTPPerforming.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationActionTestReport.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Workbook.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Support/ZavovozError.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class Notifier;

namespace cloud {
class ZavovozCloudClient;
}

class StoreAreas;
class StoreContext;

// A step test that cannot start, with the sentence to show.
class AutomationActionTestError : public ZavovozError {
public:
    using ZavovozError::ZavovozError;
};

class StoreActionTests {
public:
    using ReportDone = std::function<void(AutomationActionTestReport report)>;
    using LogDone = std::function<void(AutomationActionTestStepLog log)>;
    using Context = std::shared_ptr<AutomationRunContext>;

    static constexpr char localAIMockVariable[] = "ZAVOVOZ_LOCAL_AI_USE_MOCK";
    static constexpr char notificationsMockVariable[] = "ZAVOVOZ_NOTIFICATIONS_USE_MOCK";
    static QString useAISystemPrompt()
    {
        return QStringLiteral("You are running inside a Zavovoz automation.\nReturn only the requested response.\n"
                              "Do not explain unless the prompt asks for an explanation.");
    }

    StoreActionTests(
        StoreContext& store, StoreAreas& areas, std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient);

    // --- sample records ---
    struct SampleRow {
        TableDataWindow window;
        TableDataRow row;
    };
    // "Table · record" for the step editor; never reads the project file.
    std::optional<QString> automationPreviewRecord(const Automation& automation) const;
    // Where a sample record may come from: the rows already read, or the project file too.
    enum class SampleSource { loadedRows, projectFile };
    std::optional<SampleRow> automationSampleRecord(const SpreadsheetSheet& table, SampleSource source) const;
    // The selected cell's record position in the active table; none above the records.
    std::optional<qint64> selectedRecordDisplayIndex(const SpreadsheetSheet& table) const;
    // Rows [start, end) of the table in its active view's order, read from the project file
    // (waiting up to 15 s while it is busy); none without a project or on any failure.
    std::optional<TableDataWindow> loadAutomationTableWindow(
        const SpreadsheetSheet& table, qint64 start, qint64 end) const;

    // --- performers ---
    static std::unique_ptr<AutomationHTTPPerforming> automationHTTPPerformer();
    // The mock under the switch or a self-check, else the active model when it can run;
    // throws AutomationActionTestError "Set up Local AI to test this action".
    std::shared_ptr<LocalAIService> automationLocalAIService(const QString& modelID) const;
    static void captureTestNotificationMessage(const QString& text, std::optional<QString>& capture);
    static bool notificationsUseMock();

    // --- the test ---
    // `action` and `automation` are the editor's drafts, when given. `done` runs on the main
    // thread, later or at once; never when the store goes first.
    void testAutomationAction(const QUuid& automationID, const QUuid& actionID,
        const std::optional<AutomationAction>& action, const std::optional<Automation>& automation, ReportDone done);
    std::optional<QString> webhookSamplePayload(const QUuid& automationID) const;

    struct TestSampleRecord {
        QUuid recordID;
        qint64 row = 0;
        QString name;
    };
    // On the test's copy of the workbook, into which a record read from the file is placed.
    std::optional<TestSampleRecord> automationTestSampleRecord(const QUuid& tableID, Workbook& copy) const;

    // One step by kind; every failure is a failed log. A success keeps its output in `context`.
    void runActionTestStep(const AutomationAction& action, qsizetype position, const Automation& automation,
        const AutomationRunTrigger& trigger, Workbook copy, Context context, LogDone done);
    void testAppAction(const AutomationAction& action, qsizetype position, const AutomationRunTrigger& trigger,
        const Workbook& copy, Context context, LogDone done);
    void testHTTPRequestStep(const AutomationAction& action, qsizetype position, const AutomationRunTrigger& trigger,
        const Workbook& copy, Context context, LogDone done);
    void testUseAIStep(const AutomationAction& action, qsizetype position, const AutomationRunTrigger& trigger,
        const Workbook& copy, Context context, LogDone done);

private:
    // How an app step's test ends: its failure (with the input rendered so far) or its output
    // and input, each as the step's log.
    struct AppTestOutcomes {
        std::function<AutomationActionTestStepLog(const std::exception_ptr&, const std::optional<QString>&)> failed;
        std::function<AutomationActionTestStepLog(const QString&, const QString&)> succeeded;
    };
    static AppTestOutcomes appTestOutcomes(const AutomationAction& action, qsizetype position, const QString& appID,
        const QString& actionID, const QString& successMessage, const Context& context);
    // The Reddit app's search, through the cloud client.
    void testRedditSearchAction(const AutomationAction& action, const AutomationRunTrigger& trigger,
        const Workbook& copy, const Context& context, const AppTestOutcomes& outcomes, LogDone done);
    // The test of a step whose automation starts from a record: the table's sample record
    // runs it on a copy of `live`.
    void testRecordAutomationAction(const QUuid& automationID, const QUuid& actionID, const Automation& automation,
        const QList<AutomationAction>& steps, qsizetype position, const Workbook& live, const QDateTime& startedAt,
        ReportDone done);
    void testWebhookAutomationAction(const QUuid& automationID, const QUuid& actionID, const Automation& automation,
        const QList<AutomationAction>& steps, qsizetype position, const QDateTime& startedAt, ReportDone done);
    AutomationActionTestStepLog engineDryRun(const AutomationAction& action, qsizetype position,
        const Automation& automation, const AutomationRunTrigger& trigger, Workbook& copy,
        AutomationRunContext& context) const;
    void testNotificationStep(const AutomationAction& action, qsizetype position, const AutomationRunTrigger& trigger,
        const Workbook& copy, Context context, LogDone done);
    bool hasSavedAppConnection(const AutomationAction& action) const;

    StoreContext& m_store;
    StoreAreas& m_areas;
    std::shared_ptr<const cloud::ZavovozCloudClient> m_cloudClient;
    // Answers of outside calls arrive in its context and are dropped with it.
    QObject m_context;
    // Made on the first notification test; its answers end with it, before the members above.
    std::shared_ptr<Notifier> m_notifier;
};

} // namespace zavovoz
