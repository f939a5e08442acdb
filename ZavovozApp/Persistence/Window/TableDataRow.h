#pragma once
// One record of a table data window with its display-ready cells by field identifier.
// displayIndex is the row's absolute position in the filtered and sorted order.
// A value on implicitly shared containers; copy freely, any thread.

#include "Model/Cell.h"

#include <QHash>
#include <QUuid>

namespace zavovoz {

struct TableDataRow {
    QUuid id;
    qint64 displayIndex = 0;
    double orderIndex = 0.0;
    QHash<QUuid, Cell> cellsByFieldID;

    friend bool operator==(const TableDataRow&, const TableDataRow&) = default;
};

} // namespace zavovoz
