#pragma once
// The two statements of one table data window and their shared arguments: the count of the
// live records of a table that pass a view's filters, and one page of those records in the
// view's sort order; both by the rules of the in-memory rows (Model/ViewRowRules) through
// the connection's functions, ties in order_index, then id order.
// The caller binds the page's row count and offset after the shared arguments.
// Pure text building; nothing runs, nothing fails. Any thread.

#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Stored/StoredField.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct RecordWindowQuery {
    QString countStatement;
    QString pageStatement; // ends with "LIMIT ? OFFSET ?"
    // The records of the page statement in no order, with the same columns and arguments.
    QString recordsStatement;
    QList<SqlValue> arguments; // the table id, then each filter clause's values in order

    // `fieldsByColumn` maps the 1-based column numbers of the table's live fields to them;
    // a filter whose column has no field compares an empty text; such a sort is skipped.
    static RecordWindowQuery make(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn);
};

} // namespace zavovoz
