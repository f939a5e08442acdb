// The windowed dry run: a table of 300 records opened as the store opens a library project, as
// a shell whose rows are paged in from the file, previewed and tested from its first window.
#include "SelfChecks/AutomationAISmokeCheck.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "SelfChecks/SmokeCheckText.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/Core/SpreadsheetStore.h"

#include <condition_variable>
#include <mutex>

namespace zavovoz {

namespace {

constexpr qint64 windowedRecordCount = 300;

// Keeps the store's load of the whole workbook waiting until released, so that the table stays
// the shell the store shows while a project opens: records only in the file and in the row
// windows read from it. Any thread.
class WorkbookLoadHold {
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// Releases the hold before the store goes: the store waits for its load when it is destroyed.
struct HoldRelease {
    std::shared_ptr<WorkbookLoadHold> hold;
    ~HoldRelease() { hold->release(); }
};

// "Record 1" and every tenth record from the eleventh on are named; the rest have no cells.
Workbook windowedWorkbook(Automation& automation, AutomationAction& preview)
{
    const QUuid tableID = QUuid::createUuid();
    const QList<QUuid> fieldIDs { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
    QList<QUuid> recordIDs;
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Run")));
    cells.insert(CellAddress(1, 3), Cell::fromRawValue(QStringLiteral("Result")));
    for (qint64 index = 0; index < windowedRecordCount; ++index) {
        recordIDs.append(QUuid::createUuid());
        if (index == 0 || (index >= 10 && index % 10 == 0))
            cells.insert(
                CellAddress(index + 2, 1), Cell::fromRawValue(QStringLiteral("Record ") + QString::number(index + 1)));
    }
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet table(tableID, QStringLiteral("Windowed Actions"), cells,
        std::max<qint64>(windowedRecordCount, 31) + 1, 3, {}, { { 2, SheetColumnType::button } }, fieldIDs, recordIDs,
        { { 2, AutomationAISmokeCheck::buttonField(QStringLiteral("Run")) } }, true, { view }, view.id);
    table.ensureStableIdentifiers();
    table.normalizeViews();

    preview = AutomationAISmokeCheck::step(AutomationActionKind::showNotification);
    preview.valueTemplate = QStringLiteral("Preview ") + AutomationAISmokeCheck::fieldToken(fieldIDs.at(0));
    automation = AutomationAISmokeCheck::automation(QStringLiteral("Windowed action test"),
        AutomationAISmokeCheck::buttonTrigger(tableID, fieldIDs.at(1)), { preview });
    return Workbook(1, QStringLiteral("Windowed action test"), { table }, 0, { automation }, {});
}

} // namespace

void AutomationAISmokeCheck::checkWindowedActionDryRun(ProjectRepository& repository)
{
    Automation automation;
    AutomationAction preview;
    const QUuid projectID = repository.createProject(windowedWorkbook(automation, preview));

    auto hold = std::make_shared<WorkbookLoadHold>();
    StoreServices services;
    services.loadWorkbook
        = [hold, load = StoreServices().withDefaults().loadWorkbook](const QString& libraryPath, const QUuid& id) {
              hold->wait();
              return load(libraryPath, id);
          };
    const CheckStore check = makeCheckStore(repository, false, services);
    const HoldRelease release { hold };
    SpreadsheetStore& store = *check.store;
    store.openProject(projectID, QStringLiteral("Opened windowed action test"));
    waitForActiveTableWindow(store, QStringLiteral("windowed action dry-run table"), waitTimeoutSeconds);

    if (!store.workbook().activeSheet().recordIDs().isEmpty())
        throw AutomationAISmokeCheckError(QStringLiteral("Windowed action dry-run test did not open a table shell"));
    const std::optional<QString> described = store.actionTests().automationPreviewRecord(automation);
    if (!described || !described->contains(QStringLiteral("Record 1")))
        throw AutomationAISmokeCheckError(
            QStringLiteral("Windowed action dry-run did not describe the first usable record"));
    const AutomationActionTestReport report = testAction(store, automation.id, preview.id);
    if (report.status != AutomationActionTestStatus::succeeded || report.recordName != QStringLiteral("Record 1")
        || report.steps.size() != 1 || report.steps.constFirst().output != QStringLiteral("Preview Record 1"))
        throw AutomationAISmokeCheckError(
            QStringLiteral("Windowed action dry-run did not use the loaded table record: ")
            + SmokeCheckText::describe(report));
}

} // namespace zavovoz
