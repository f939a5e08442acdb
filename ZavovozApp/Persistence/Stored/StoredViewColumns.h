#pragma once
// The six JSON columns of a table_views row made from a view: views name columns by number,
// the stored forms name fields by id, so every rule, hidden column, order entry and width
// whose column maps to no field is left out. A column that cannot be encoded is NULL.
// A value; any thread.

#include "Model/SheetView.h"
#include "Persistence/Sqlite/SqlValue.h"

#include <QList>
#include <QUuid>

namespace zavovoz {

struct StoredViewColumns {
    SqlValue filtersJSON;
    SqlValue sortsJSON;
    SqlValue hiddenFieldIDsJSON;
    SqlValue fieldOrderJSON;
    SqlValue fieldWidthsJSON;
    SqlValue optionsJSON;

    // `fieldIDs` are the table's field ids by column (column c is entry c - 1).
    static StoredViewColumns fromView(const SheetView& view, const QList<QUuid>& fieldIDs);
};

} // namespace zavovoz
