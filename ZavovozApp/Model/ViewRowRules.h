#pragma once
// How a view's filter rules pick a table's rows and its sort rules order them: one rule set
// for the rows in memory and for the rows the database reads (its SQL functions call the
// text rules here), so both show the same records in the same order.
// Pure functions; any thread.

#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterOperation.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <optional>

namespace zavovoz {

// A half-open span of time in milliseconds since 1970.
struct ViewDayRange {
    qint64 start = 0;
    qint64 end = 0;
};

class ViewRowRules {
public:
    ViewRowRules() = delete;

    // True when the row satisfies every filter, in order; an empty list is satisfied.
    static bool rowMatchesFilters(qint64 row, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters);
    static bool filterMatches(const ViewFilterRule& rule, qint64 row, const SpreadsheetSheet& sheet);
    // The rows, in their order, that satisfy every filter; each rule read once.
    static QList<qint64> rowsMatchingFilters(
        const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters);
    // One rule on a comparison text: what both roads evaluate. Both texts are trimmed here.
    static bool filterTextMatches(
        ViewFilterOperation operation, SheetColumnType type, QStringView cellText, QStringView value);

    // -1, 0 or 1 on the trimmed texts; an empty text goes after a non-empty one.
    static int compareViewValues(QStringView a, QStringView b, SheetColumnType type);

    // The number a trimmed text reads as in a number column, the time in milliseconds in a
    // date column, 0 or 1 in a boolean column; none in other columns or when it does not read.
    static std::optional<double> readableValue(QStringView trimmed, SheetColumnType type);
    // -1, 0 or 1; NaN compares after every number.
    static int compareReadable(double a, double b);

    // The local day a date pattern reads, or the second an ISO 8601 instant names.
    static std::optional<ViewDayRange> filterDayRange(QStringView text);
    static std::optional<QDateTime> parseViewDate(QStringView text);
    // The type guessed from the first 50 data rows' trimmed raw texts.
    static SheetColumnType inferredColumnType(qint64 column, const SpreadsheetSheet& sheet);
    // The stored type of the column, else the guessed one.
    static SheetColumnType viewColumnType(qint64 column, const SpreadsheetSheet& sheet);
    // A button column's label on data rows, else the cell's display value.
    static QString viewComparisonText(const SpreadsheetSheet& sheet, qint64 row, qint64 column);
    // The text a button column compares on every data row: its trimmed label, else "Run".
    static QString buttonComparisonText(const std::optional<FieldOptions>& options);

    // Whether a cell of the row is not blank, the record's times aside.
    static bool rowHasData(qint64 row, const SpreadsheetSheet& sheet);
    // rowHasData of each row, in order.
    static QList<bool> rowsHoldData(const QList<qint64>& rows, const SpreadsheetSheet& sheet);
    // The data rows for which rowHasData holds, in one pass over the cells.
    static QSet<qint64> rowsWithData(const SpreadsheetSheet& sheet);

    // The sort key of one comparison text; keys compare byte by byte in the rule's order:
    // empty last in either direction, readable numbers, dates and booleans of their columns
    // before unreadable texts, texts by case and diacritic fold with digit runs by value.
    static QByteArray sortKey(SheetColumnType type, ViewSortDirection direction, QStringView text);
    // Whether every non-empty text of the type keys as text (no value is read from it): then
    // the key of a text depends on the text alone, whichever such type its column has.
    static bool keysAsText(SheetColumnType type);
    // The same key appended to `keys`.
    static void appendSortKey(QByteArray& keys, SheetColumnType type, ViewSortDirection direction, QStringView text);

    // Strict weak order over rows with a total tie-break (row order): rows with data first
    // (when any row has data), then each rule's sort key, then row order.
    static bool rowSortsBefore(qint64 a, qint64 b, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
        const QSet<qint64>& rowsWithData);
    // The rows in the order rowSortsBefore gives, each key computed once per row.
    static QList<qint64> sortedRows(QList<qint64> rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
        const QSet<qint64>& rowsWithData);
    // The same order for rows that all hold data, without a set to ask.
    static QList<qint64> sortedRowsHoldingData(
        const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts);
    // The same, given up once `stop` is set (looked at while the keys are made and sorted): an
    // empty list then.
    static QList<qint64> sortedRowsHoldingData(const QList<qint64>& rows, const SpreadsheetSheet& sheet,
        const QList<ViewSortRule>& sorts, const std::atomic<bool>& stop);
};

} // namespace zavovoz
