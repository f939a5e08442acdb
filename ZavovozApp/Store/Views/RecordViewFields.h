#pragma once
// The rules the board views share: which fields a card shows by default, the columns of a
// list of field ids, a card's title and its field values. Pure functions of their arguments;
// main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Store/Views/GalleryViewState.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct RecordCardColumn;

class RecordViewFields {
public:
    RecordViewFields() = delete;

    // At most this many fields of a gallery card or of the default field lists.
    static constexpr qsizetype recordViewFieldCount = 6;

    // The table's fields in column order that have a name or data, leaving out `excluding` and
    // the hidden columns: the first six.
    static QList<QUuid> defaultRecordViewFieldIDs(
        const SpreadsheetSheet& table, const std::optional<QUuid>& excluding, const QSet<qint64>& hiddenColumns);
    // The first column of each id that names a field, in list order.
    static QList<qint64> fieldColumns(const QList<QUuid>& ids, const SpreadsheetSheet& table);
    // The trimmed display text of the title column, else "Record <n>".
    static QString recordTitle(qint64 row, qint64 titleColumn, const SpreadsheetSheet& table);
    // The title column of board cards and calendar events: the first column in use other than
    // the one that places the record (group or date column), else that one.
    static qint64 primaryTitleColumn(const SpreadsheetSheet& table, qint64 boardColumn);
    // The first `limit` non-empty display texts of the row's columns, trimmed.
    static QList<GalleryCardField> cardFields(
        qint64 row, const QList<qint64>& columns, const SpreadsheetSheet& table, qsizetype limit);
    // cardFields of columns whose names and types were read once.
    static QList<GalleryCardField> cardFields(
        qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit);
};

} // namespace zavovoz
