// Pressing the buttons of button fields, one or a whole column at a time.
#include "Store/AutomationManagement/StoreButtonRuns.h"

#include "Automation/AutomationWorkbookIndex.h"
#include "ImportExport/SheetExportText.h"
#include "Model/ViewRowRules.h"
#include "Model/Workbook.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TimeStamps.h"

namespace zavovoz {

// Turns a button cell into a run of the automations tied to it, for a single press or a whole
// column. Cell positions are checked against the active table, then translated into table, record
// and field ids, and that key both fills the run trigger and looks up whether the button is busy.
// pressButton and submitButtonColumn do the gating, the save and the status texts, while
// runButtonAutomations only builds the trigger and hands it on. Both callers therefore have to
// finish their checks and save before they reach it.
StoreButtonRuns::StoreButtonRuns(StoreContext& store, StoreAreas& areas, AutomationRuntimeModel& runtime)
    : m_store(store)
    , m_areas(areas)
    , m_runtime(runtime)
{
}

// The active sheet is only asked for once the workbook is known to hold a sheet; the other methods
// that read it by position keep the same order.
QString StoreButtonRuns::buttonLabel(qint64 column) const
{
    if (m_store.workbook().sheets().isEmpty())
        return QStringLiteral("Run");
    return SheetExportText::buttonLabel(m_store.workbook().activeSheet(), column);
}

bool StoreButtonRuns::isButtonCell(const TableCell& cell) const
{
    if (m_store.workbook().sheets().isEmpty())
        return false;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    // Rows above the first record row are refused: with firstRecordRow at 2, row 1 of a button
    // column is no button.
    if (cell.row.number() < table.firstRecordRow())
        return false;
    // A column without a stored type has no entry here, so the end test has to come before the
    // dereference.
    const auto type = table.columnTypes().constFind(cell.column);
    return type != table.columnTypes().cend() && *type == SheetColumnType::button;
}

std::optional<AutomationButtonRunKey> StoreButtonRuns::buttonRunKey(const TableCell& cell) const
{
    if (!isButtonCell(cell))
        return std::nullopt;
    // isButtonCell has already shown that a sheet exists, so the active sheet can be read without
    // another test. A row that holds no record yet has no id to offer and ends below without a
    // key.
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<QUuid> recordID = table.recordID(cell.row.number());
    const std::optional<QUuid> fieldID = table.fieldID(cell.column);
    if (!recordID || !fieldID)
        return std::nullopt;
    return AutomationButtonRunKey { table.id(), *recordID, *fieldID };
}

bool StoreButtonRuns::isButtonRunning(const TableCell& cell) const
{
    const std::optional<AutomationButtonRunKey> key = buttonRunKey(cell);
    // Presence in the map is what counts, not the state stored there: a queued button is as busy
    // as a running one. A cell without a key is never busy.
    return key && m_runtime.automationButtonRunStates().contains(*key);
}

// The checks run from cheap to costly: cell kind, row data, permission, busy state, then the save.
// The closure given to admitChange repeats the whole press, so a later call tests the cell and its
// row again instead of relying on earlier answers.
void StoreButtonRuns::pressButton(const TableCell& cell)
{
    if (!isButtonCell(cell))
        return;
    if (!ViewRowRules::rowHasData(cell.row.number(), m_store.workbook().activeSheet()))
        return;
    // A press may write cells and queue jobs: it is an edit of the project.
    if (!m_store.admitChange([this, cell] { pressButton(cell); }) || !m_store.ensureCanEdit())
        return;
    if (isButtonRunning(cell)) {
        m_store.setStatusText(QStringLiteral("Automation is already running"));
        return;
    }
    // The save before the run, on its own, so that its failure is told apart from no match.
    if (const std::optional<QUuid> projectID = m_store.activeProjectID();
        projectID && !m_areas.automations().ensureProjectSavedForAutomationRun(*projectID))
        return;
    // An empty result here means nothing is connected to the button, since the key and the save
    // have been dealt with above. Only then does the alert appear; a summary, even one of failed
    // steps, leaves the status alone.
    if (!runButtonAutomations(cell, TimeStamps::now(), SaveBeforeRun::yes)) {
        m_store.setStatusText(QStringLiteral("No automation configured for this button"));
        m_store.setAlertMessage(noAutomationAlert());
    }
}

std::optional<AutomationRunSummary> StoreButtonRuns::runButtonAutomations(
    const TableCell& cell, const QDateTime& startedAt, SaveBeforeRun save)
{
    const std::optional<AutomationButtonRunKey> runKey = buttonRunKey(cell);
    if (!runKey)
        return std::nullopt;
    // The button's field is entered both as the button and as the general field of the event.
    // Depth 0 marks a run started by a press rather than by another run.
    AutomationRunTrigger trigger;
    trigger.eventKind = AutomationRunEventKind::buttonClick;
    trigger.tableID = runKey->tableID;
    trigger.buttonFieldID = runKey->buttonFieldID;
    trigger.fieldID = runKey->buttonFieldID;
    trigger.recordID = runKey->recordID;
    trigger.depth = 0;
    AutomationWorkbookIndex index;
    return m_areas.automations().runAutomations(trigger, startedAt, save, *runKey, index);
}

QList<TableRow> StoreButtonRuns::buttonCellsInColumn(qint64 column)
{
    // A column missing from the type map counts as text and so gives an empty list, like any other
    // column that is no button column.
    if (m_store.workbook().sheets().isEmpty()
        || m_store.workbook().activeSheet().columnTypes().value(column, SheetColumnType::text)
            != SheetColumnType::button)
        return {};
    QList<ViewRow> shown;
    // The grid answers in display rows, while isButtonCell and the run key expect rows in the
    // table's own order. With a sorted view the two differ, so the rows must be converted before
    // they are tested.
    for (const qint64 row : m_areas.visibleGrid().visibleRowsWithData())
        shown.append(ViewRow(row));
    QList<TableRow> rows;
    for (const TableRow row : m_areas.selection().tableRows(shown)) {
        if (isButtonCell(TableCell(row, column)))
            rows.append(row);
    }
    return rows;
}

// The rows are gathered and thinned out before the save, so a column with nothing to press costs
// no save. The save then happens once here, and each press below is told not to save again.
std::optional<AutomationRunSummary> StoreButtonRuns::submitButtonColumn(qint64 column)
{
    if (!m_store.admitChange([this, column] { submitButtonColumn(column); }))
        return std::nullopt;
    if (!m_areas.editGate().canEditActiveProject()) {
        m_store.setStatusText(QStringLiteral("This shared sheet is read only"));
        return std::nullopt;
    }
    const QList<TableRow> rows = buttonCellsInColumn(column);
    if (rows.isEmpty()) {
        m_store.setStatusText(QStringLiteral("No visible records to submit"));
        return std::nullopt;
    }
    // Busy buttons are left out before any press, so the presses of this call cannot make one
    // another look busy.
    QList<TableRow> left;
    for (const TableRow row : rows) {
        // A row without a key stays: its run finds nothing later.
        const std::optional<AutomationButtonRunKey> key = buttonRunKey(TableCell(row, column));
        if (!key || !m_runtime.automationButtonRunStates().contains(*key))
            left.append(row);
    }
    if (left.isEmpty()) {
        m_store.setStatusText(rows.size() == 1 ? QStringLiteral("Automation is already running")
                                               : QStringLiteral("All visible buttons are already running"));
        return std::nullopt;
    }
    if (const std::optional<QUuid> projectID = m_store.activeProjectID();
        projectID && !m_areas.automations().ensureProjectSavedForAutomationRun(*projectID))
        return std::nullopt;
    // With 5 visible buttons of which 2 are busy, left holds 3 and skipped is 2, which ends as
    // "Submitted 3 buttons, skipped 2 already running".
    const qsizetype skipped = rows.size() - left.size();
    const QDateTime startedAt = TimeStamps::now();
    AutomationRunSummary total;
    for (const TableRow row : left) {
        const std::optional<AutomationRunSummary> summary
            = runButtonAutomations(TableCell(row, column), startedAt, SaveBeforeRun::no);
        // A row that yields no summary does not stop the others; it just adds nothing to the
        // totals.
        if (!summary)
            continue;
        total.matchedCount += summary->matchedCount;
        total.appliedCount += summary->appliedCount;
        total.results += summary->results;
    }
    total.generatedTriggers.clear();
    if (total.matchedCount <= 0) {
        m_store.setStatusText(QStringLiteral("No automation configured for this button column"));
        return std::nullopt;
    }
    // When automations matched but none applied, the first result's message tells more than a
    // count would. The test for results comes first because constFirst needs a non-empty list.
    if (total.appliedCount == 0 && !total.results.isEmpty()) {
        m_store.setStatusText(total.results.constFirst().message);
        return total;
    }
    QString status = left.size() == 1 ? QStringLiteral("Submitted 1 button")
                                      : QStringLiteral("Submitted %1 buttons").arg(left.size());
    if (skipped == 1)
        status += QStringLiteral(", skipped 1 already running");
    else if (skipped > 1)
        status += QStringLiteral(", skipped %1 already running").arg(skipped);
    m_store.setStatusText(status);
    return total;
}

} // namespace zavovoz
