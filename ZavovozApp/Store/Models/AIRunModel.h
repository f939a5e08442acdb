#pragma once
// The AI runs of one window as views watch them: the run state of each AI cell, keyed by record
// and field so that it follows its record through paging and sorting. Notifies only on a real
// change. Owned by its store; main thread only.

#include "CellRuns/AIJob.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunStates.h"
#include "Support/ObservableValue.h"

#include <QHash>
#include <QObject>

#include <optional>

namespace zavovoz {

class AIRunModel : public QObject {
    Q_OBJECT
public:
    using States = QHash<TableCellKey, AICellRunState>;

    // No cell has a state.
    explicit AIRunModel(QObject* parent = nullptr);

    const States& aiCellRunStatesByCell() const { return m_aiCellRunStatesByCell; }
    void setAICellRunStatesByCell(const States& value)
    {
        if (assignIfChanged(m_aiCellRunStatesByCell, value))
            emit aiCellRunStatesByCellChanged();
    }

    // The latest run's counters; they outlive the run.
    const std::optional<AIRunProgress>& aiRunProgress() const { return m_aiRunProgress; }
    void setAIRunProgress(const std::optional<AIRunProgress>& value)
    {
        if (assignIfChanged(m_aiRunProgress, value))
            emit aiRunProgressChanged();
    }
    // True while a local AI run of this window works through its cells.
    bool isLocalAIRunActive() const { return m_isLocalAIRunActive; }
    void setIsLocalAIRunActive(bool value)
    {
        if (assignIfChanged(m_isLocalAIRunActive, value))
            emit isLocalAIRunActiveChanged();
    }

signals:
    void aiCellRunStatesByCellChanged();
    void aiRunProgressChanged();
    void isLocalAIRunActiveChanged();

private:
    States m_aiCellRunStatesByCell;
    std::optional<AIRunProgress> m_aiRunProgress;
    bool m_isLocalAIRunActive = false;
};

} // namespace zavovoz
