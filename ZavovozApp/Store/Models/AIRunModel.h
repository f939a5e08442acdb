#pragma once
// The AI-prompt cell runs of one window: each cell's run state by record and field, the counts
// of the current run and whether one is active. Observed values notify only on a real change.
// Owned by its store; main thread only.

#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunState.h"
#include "Support/ObservableValue.h"
#include <QHash>
#include <optional>

#include <QObject>

namespace zavovoz {

class AIRunModel : public QObject {
    Q_OBJECT
public:
    // No run states, no progress, no active run.
    explicit AIRunModel(QObject* parent = nullptr);

    const QHash<TableCellKey, AICellRunState>& aiCellRunStatesByCell() const { return m_aiCellRunStatesByCell; }
    void setAiCellRunStatesByCell(const QHash<TableCellKey, AICellRunState>& value)
    {
        if (assignIfChanged(m_aiCellRunStatesByCell, value))
            emit aiCellRunStatesByCellChanged();
    }
    const std::optional<AIRunProgress>& aiRunProgress() const { return m_aiRunProgress; }
    void setAiRunProgress(const std::optional<AIRunProgress>& value)
    {
        if (assignIfChanged(m_aiRunProgress, value))
            emit aiRunProgressChanged();
    }
    const bool& isLocalAIRunActive() const { return m_isLocalAIRunActive; }
    void setIsLocalAIRunActive(const bool& value)
    {
        if (assignIfChanged(m_isLocalAIRunActive, value))
            emit isLocalAIRunActiveChanged();
    }

signals:
    void aiCellRunStatesByCellChanged();
    void aiRunProgressChanged();
    void isLocalAIRunActiveChanged();

private:
    QHash<TableCellKey, AICellRunState> m_aiCellRunStatesByCell;
    std::optional<AIRunProgress> m_aiRunProgress;
    bool m_isLocalAIRunActive = false;
};

} // namespace zavovoz
