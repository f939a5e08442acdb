#pragma once
// Button fields as the grid sees them: which cells are buttons, what they read, whether a
// button's automations wait or run, pressing one button and pressing every visible button of a
// column. A press runs the enabled automations that start from that button of that record
// through the automations area: what stays in the workbook at once, the rest queued as jobs
// (the button shows as queued, then running). Presses pass the edit gate. Reached as
// `store.buttonRuns()`; owned by its store; main thread only.

#include "Model/Automation/AutomationRunSummary.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/TableCell.h"
#include "Store/Models/AutomationButtonRunState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

class AutomationRuntimeModel;
class StoreAreas;
class StoreContext;

class StoreButtonRuns {
public:
    StoreButtonRuns(StoreContext& store, StoreAreas& areas, AutomationRuntimeModel& runtime);

    static QString noAutomationAlert()
    {
        return QStringLiteral("This button is not connected to an automation yet. Create or enable an automation "
                              "that starts from this button field.");
    }

    // Cells are cells of the active table in its own order; columns are 1-based.
    // The trimmed label of the column's button options, "Run" when there is none.
    QString buttonLabel(qint64 column) const;
    // A record row (below the header row) of a button column, whether or not it holds a record.
    bool isButtonCell(const TableCell& cell) const;
    std::optional<AutomationButtonRunKey> buttonRunKey(const TableCell& cell) const;
    // Its automations wait in the queue or run.
    bool isButtonRunning(const TableCell& cell) const;
    // Ignored on a cell that is no button or a row without data.
    void pressButton(const TableCell& cell);
    // None when the cell has no record or field, the save before the run failed, or nothing
    // matched and nothing was queued.
    std::optional<AutomationRunSummary> runButtonAutomations(
        const TableCell& cell, const QDateTime& startedAt, SaveBeforeRun save);
    // The rows of a button column the grid shows holding data, in display order; none for
    // another column.
    QList<TableRow> buttonCellsInColumn(qint64 column);
    // Presses every visible button of the column that is not busy, after one save, all with one
    // start time; the status counts the buttons submitted and those skipped.
    std::optional<AutomationRunSummary> submitButtonColumn(qint64 column);

private:
    StoreContext& m_store;
    StoreAreas& m_areas;
    AutomationRuntimeModel& m_runtime;
};

} // namespace zavovoz
