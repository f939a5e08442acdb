#pragma once
// One page of a table's records in view order, with the table's live fields and the number
// of records that pass the view's filters. offset is the first row the page starts at.
// A value on implicitly shared containers; copy freely, any thread.

#include "Persistence/Window/TableDataField.h"
#include "Persistence/Window/TableDataRow.h"

#include <QList>
#include <QUuid>

namespace zavovoz {

struct TableDataWindow {
    QUuid tableID;
    QList<TableDataField> fields;
    QList<TableDataRow> rows;
    qint64 totalRowCount = 0;
    qint64 offset = 0;

    friend bool operator==(const TableDataWindow&, const TableDataWindow&) = default;
};

} // namespace zavovoz
