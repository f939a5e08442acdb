#pragma once
// The SQL condition of one view filter or automation condition over a record `r`, with the
// values it binds appended to an argument list in placeholder order, and the SQL form of a
// record's comparison text. The rule itself runs in C++: the connection's zavovoz_view_match
// applies the in-memory rows' rule to the record's text. User-typed values are always bound;
// only constants and the program's own identifiers are written into the text.
// Pure text building; any thread.

#include "Model/SheetColumnType.h"
#include "Model/ViewFilterRule.h"
#include "Persistence/Comparison/TextEquality.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Stored/StoredField.h"

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zavovoz {

class SqliteConnection;

class RecordFilterClause {
public:
    RecordFilterClause() = delete;

    // The condition of `rule` on `field`. A button field compares its label on every record,
    // so its condition is a constant.
    static QString clause(
        const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality);
    // Record ids and the values they bind, in placeholder order.
    struct RecordSet {
        QString sql;
        QList<SqlValue> arguments;
    };
    // The records whose own cell passes `rule`, when only those pass (the empty text fails
    // it), each once: read from the field's typed-text index (a number or flag range from its
    // typed index), which holds each cell's record. None for other rules and for fields whose
    // texts are not cells.
    static std::optional<RecordSet> passingCellRecords(
        const ViewFilterRule& rule, const StoredField& field, TextEquality equality);
    // The same records as passingCellRecords finds, each handed to `passing` as its stored id
    // bytes (valid for the call only), read in one pass over the same index with the rule
    // applied here rather than through a SQL function once a cell. False, and nothing read,
    // where passingCellRecords gives none.
    static bool readPassingCellRecordIDs(const ViewFilterRule& rule, const StoredField& field, TextEquality equality,
        SqliteConnection& connection, const std::function<void(QByteArrayView)>& passing);
    // How many records readPassingCellRecordIDs would hand over, counted in the typed index
    // where the rule compares a typed copy (the few cells without one tested here); none
    // where that index does not answer the rule (then reading them is counting them).
    static std::optional<qint64> countPassingTypedCellRecords(
        const ViewFilterRule& rule, const StoredField& field, TextEquality equality, SqliteConnection& connection);
    // Whether every record that passes `rule` holds data (its field's text is not empty).
    static bool impliesData(const ViewFilterRule& rule, const StoredField& field, TextEquality equality);
    // The rule on one record's text: the view rule, or the whole-text equality of automation
    // conditions on text-like fields. What zavovoz_view_match computes.
    static bool textMatches(ViewFilterOperation operation, SheetColumnType type, TextEquality equality,
        QStringView text, QStringView value);
    // The condition of `rule` on a column without a field: every record's text is empty.
    static QString clauseWithoutField(const ViewFilterRule& rule);

    // The rows that hold the comparison texts of `field` for the records that have one:
    // "record_id" and "text" (NULL for a blank cell), with the field's identifier written as
    // `fieldIDText` (a placeholder or a literal). None for a button field (its text is the
    // same on every record) and for record times (the record's own column).
    static std::optional<QString> comparisonTextRows(const StoredField& field, const QString& fieldIDText);
    // A record time field's column of `r`: the stored integer.
    static std::optional<QString> recordTimeColumn(const StoredField& field);
    // The literal form of the field's identifier, canonical hexadecimal digits and dashes.
    static QString fieldIDLiteral(const StoredField& field);
    // A button field's text on every record.
    static QString buttonText(const StoredField& field);

    // True for a record with a cell that is not blank or a link, the forms in which the
    // in-memory row holds data.
    static QString recordHasDataCondition();

    // The derived texts of link and lookup fields that filters and sorts read, filled by
    // TableRecordOrderReader::prepareDerivedTexts before the statement runs.
    static const QString derivedTextsTable;
};

} // namespace zavovoz
