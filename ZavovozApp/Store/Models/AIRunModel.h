#pragma once
// The AI runs of one window as views watch them: the run state of each AI cell, keyed by record
// and field so that it follows its record through paging and sorting. Notifies only on a real
// change. Owned by its store; main thread only.

#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunStates.h"
#include "Support/ObservableValue.h"

#include <QHash>
#include <QObject>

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

    // True while a local AI run of this window works through its cells.
    bool isLocalAIRunActive() const { return m_isLocalAIRunActive; }
    void setIsLocalAIRunActive(bool value)
    {
        if (assignIfChanged(m_isLocalAIRunActive, value))
            emit isLocalAIRunActiveChanged();
    }

signals:
    void aiCellRunStatesByCellChanged();
    void isLocalAIRunActiveChanged();

private:
    States m_aiCellRunStatesByCell;
    bool m_isLocalAIRunActive = false;
};

} // namespace zavovoz
