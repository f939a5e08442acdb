#pragma once
// The URL-check runs of one window as views watch them: the run state of each URL-check cell,
// keyed by record and field so that it follows its record through paging and sorting.
// Notifies only on a real change. Owned by its store; main thread only.

#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunStates.h"
#include "Support/ObservableValue.h"

#include <QHash>
#include <QObject>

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

signals:
    void checkURLCellRunStatesByCellChanged();

private:
    States m_checkURLCellRunStatesByCell;
};

} // namespace zavovoz
