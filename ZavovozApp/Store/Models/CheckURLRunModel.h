#pragma once
// The URL-check runs of one window as views watch them: the run state of each URL-check cell,
// keyed by record and field so that it follows its record through paging and sorting.
// Notifies only on a real change. Owned by its store; main thread only.

#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunStates.h"
#include "Store/Models/CheckURLRunProgress.h"
#include "Support/ObservableValue.h"

#include <QHash>
#include <QObject>
#include <optional>

namespace zavovoz {

class CheckURLRunModel : public QObject {
    Q_OBJECT
public:
    using States = QHash<TableCellKey, CheckURLCellRunState>;

    // No cell has a state.
    explicit CheckURLRunModel(QObject* parent = nullptr);

    const States& checkURLCellRunStatesByCell() const { return m_checkURLCellRunStatesByCell; }
    void setCheckURLCellRunStatesByCell(const States& value)
    {
        if (assignIfChanged(m_checkURLCellRunStatesByCell, value))
            emit checkURLCellRunStatesByCellChanged();
    }

    // The latest run's progress; it may outlive the run.
    const std::optional<CheckURLRunProgress>& checkURLRunProgress() const { return m_checkURLRunProgress; }
    void setCheckURLRunProgress(const std::optional<CheckURLRunProgress>& value)
    {
        if (assignIfChanged(m_checkURLRunProgress, value))
            emit checkURLRunProgressChanged();
    }
    bool isCheckURLRunActive() const { return m_isCheckURLRunActive; }
    void setIsCheckURLRunActive(bool value)
    {
        if (assignIfChanged(m_isCheckURLRunActive, value))
            emit isCheckURLRunActiveChanged();
    }

signals:
    void checkURLCellRunStatesByCellChanged();
    void checkURLRunProgressChanged();
    void isCheckURLRunActiveChanged();

private:
    States m_checkURLCellRunStatesByCell;
    std::optional<CheckURLRunProgress> m_checkURLRunProgress;
    bool m_isCheckURLRunActive = false;
};

} // namespace zavovoz
