#pragma once
// The URL-check cell runs of one window: each cell's run state by record and field, the counts
// of the current run and whether one is active. Observed values notify only on a real change.
// Owned by its store; main thread only.

#include "Persistence/TableCellKey.h"
#include "Store/Core/ObservableValue.h"
#include "Store/Models/CellRunState.h"
#include <QHash>
#include <optional>

#include <QObject>

namespace zavovoz {

class CheckURLRunModel : public QObject {
    Q_OBJECT
public:
    // No run states, no progress, no active run.
    explicit CheckURLRunModel(QObject* parent = nullptr);

    const QHash<TableCellKey, CheckURLCellRunState>& checkURLCellRunStatesByCell() const
    {
        return m_checkURLCellRunStatesByCell;
    }
    void setCheckURLCellRunStatesByCell(const QHash<TableCellKey, CheckURLCellRunState>& value)
    {
        if (assignIfChanged(m_checkURLCellRunStatesByCell, value))
            emit checkURLCellRunStatesByCellChanged();
    }
    const std::optional<CheckURLRunProgress>& checkURLRunProgress() const { return m_checkURLRunProgress; }
    void setCheckURLRunProgress(const std::optional<CheckURLRunProgress>& value)
    {
        if (assignIfChanged(m_checkURLRunProgress, value))
            emit checkURLRunProgressChanged();
    }
    const bool& isCheckURLRunActive() const { return m_isCheckURLRunActive; }
    void setIsCheckURLRunActive(const bool& value)
    {
        if (assignIfChanged(m_isCheckURLRunActive, value))
            emit isCheckURLRunActiveChanged();
    }

signals:
    void checkURLCellRunStatesByCellChanged();
    void checkURLRunProgressChanged();
    void isCheckURLRunActiveChanged();

private:
    QHash<TableCellKey, CheckURLCellRunState> m_checkURLCellRunStatesByCell;
    std::optional<CheckURLRunProgress> m_checkURLRunProgress;
    bool m_isCheckURLRunActive = false;
};

} // namespace zavovoz
