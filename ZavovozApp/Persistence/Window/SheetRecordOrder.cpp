#include "Persistence/Window/SheetRecordOrder.h"

#include "Model/ViewRowRules.h"

#include "Model/SheetCellBlock.h"
#include "Persistence/Window/SheetSortIndexes.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

bool isRecordTime(SheetColumnType type)
{
    return type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt;
}

bool namesRecordTime(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    return std::any_of(filters.begin(), filters.end(), [&](const ViewFilterRule& rule) {
        return isRecordTime(ViewRowRules::viewColumnType(rule.column, table));
    }) || std::any_of(sorts.begin(), sorts.end(), [&](const ViewSortRule& rule) {
        return isRecordTime(ViewRowRules::viewColumnType(rule.column, table));
    });
}

// The record rows whose cells differ between the two tables. A copy of a table shares its
// blocks of rows until one is changed, and a shared block hands out the same cell objects:
// only the blocks that are not shared are compared, cell by cell. Past `limit` rows the count
// alone matters, and the list stops growing.
QList<qint64> changedRecordRows(
    const SheetCells& before, const SheetCells& after, qint64 firstRow, qint64 endRow, qsizetype limit)
{
    QSet<qint64> rows;
    for (const auto& [blockRow, column] : after.unsharedBlocks(before)) {
        const qint64 from = std::max(blockRow, firstRow);
        const qint64 to = std::min(blockRow + SheetCellBlock::rowCount, endRow);
        for (qint64 row = from; row < to && rows.size() <= limit; ++row) {
            const Cell* was = before.cell(CellAddress(row, column));
            const Cell* is = after.cell(CellAddress(row, column));
            if ((was == nullptr) != (is == nullptr) || (was && *was != *is))
                rows.insert(row);
        }
        if (rows.size() > limit)
            break;
    }
    QList<qint64> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A record's joined sort keys, as the whole sort builds them.
QByteArray rowKey(const SpreadsheetSheet& table, qint64 row, const QList<ViewSortRule>& sorts)
{
    QByteArray key;
    for (const ViewSortRule& rule : sorts) {
        const qint64 column = std::max<qint64>(rule.column, 1);
        ViewRowRules::appendSortKey(key, ViewRowRules::viewColumnType(rule.column, table), rule.direction,
            ViewRowRules::viewComparisonText(table, row, column));
    }
    return key;
}

} // namespace

std::optional<TableRecordOrder> SheetRecordOrder::order(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    if (namesRecordTime(table, filters, sorts))
        return std::nullopt;

    const QList<QUuid>& recordIDs = table.recordIDs();
    const qint64 firstRow = table.firstRecordRow();
    QList<qint64> rows;
    // A view sorted by one column of a large table walks that column's index when it is in.
    std::optional<QList<qint64>> indexed;
    if (filters.isEmpty() && sorts.size() == 1)
        indexed = SheetSortIndexes::shared().sortedRows(table, sorts.first());
    if (indexed) {
        rows = std::move(*indexed);
    } else {
        rows = QList<qint64>(recordIDs.size(), 0);
        std::iota(rows.begin(), rows.end(), firstRow);
    }
    if (!indexed && (!filters.isEmpty() || !sorts.isEmpty())) {
        // A filtered view shows only the rows that hold data; a sorted one puts the rows
        // without data last in row order, whatever the sorts say.
        std::optional<QList<bool>> known = SheetSortIndexes::shared().recordsHoldingData(table);
        const QList<bool> holding = known ? std::move(*known) : ViewRowRules::rowsHoldData(rows, table);
        QList<qint64> withData;
        QList<qint64> withoutData;
        withData.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            (holding[i] ? withData : withoutData).append(rows[i]);
        if (!filters.isEmpty())
            withData = ViewRowRules::rowsMatchingFilters(withData, table, filters);
        rows = sorts.isEmpty() ? withData : ViewRowRules::sortedRowsHoldingData(withData, table, sorts);
        if (filters.isEmpty())
            rows.append(withoutData);
    }

    TableRecordOrder result;
    result.tableID = table.id();
    result.source = TableRecordOrderSource::memory;
    result.records.reserve(rows.size());
    for (const qint64 row : std::as_const(rows)) {
        const qsizetype record = qsizetype(row - firstRow);
        result.records.append(TableOrderedRecord { recordIDs.at(record), double(record), {}, {} });
    }
    return result;
}

std::optional<TableRecordOrder> SheetRecordOrder::updated(const TableRecordOrder& previous,
    const SpreadsheetSheet& before, const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts)
{
    if (previous.source != TableRecordOrderSource::memory || previous.tableID != after.id() || before.id() != after.id()
        || before.recordIDs() != after.recordIDs() || before.fieldIDs() != after.fieldIDs()
        || before.columnTypes() != after.columnTypes() || before.usesHeaderRow() != after.usesHeaderRow()
        || before.firstRecordRow() != after.firstRecordRow() || before.columnCountHint() != after.columnCountHint()
        || before.fieldOptions() != after.fieldOptions() || namesRecordTime(after, filters, sorts))
        return std::nullopt;
    // A type read from the column's first cells may change with them, and with it every key.
    for (const ViewFilterRule& rule : filters)
        if (ViewRowRules::viewColumnType(rule.column, before) != ViewRowRules::viewColumnType(rule.column, after))
            return std::nullopt;
    for (const ViewSortRule& rule : sorts)
        if (ViewRowRules::viewColumnType(rule.column, before) != ViewRowRules::viewColumnType(rule.column, after))
            return std::nullopt;
    // Without filters and sorts the order is the table's rows, whatever they hold.
    if (filters.isEmpty() && sorts.isEmpty())
        return previous;

    const qint64 firstRow = after.firstRecordRow();
    const QList<QUuid>& recordIDs = after.recordIDs();
    const qsizetype limit = std::max<qsizetype>(64, recordIDs.size() / 16);
    const QList<qint64> changed
        = changedRecordRows(before.cells(), after.cells(), firstRow, firstRow + recordIDs.size(), limit);
    if (changed.size() > limit)
        return std::nullopt;
    if (changed.isEmpty())
        return previous;

    // The records left in place keep their order: their cells, and so their keys, are the same.
    // They are named by their places in the previous order, whose entries are copied as they
    // are: a million of them are walked once, in order, without a lookup each.
    std::vector<bool> moved(size_t(recordIDs.size()), false);
    for (const qint64 row : changed)
        moved[size_t(row - firstRow)] = true;
    std::vector<qsizetype> kept;
    kept.reserve(size_t(previous.records.size()));
    for (qsizetype place = 0; place < previous.records.size(); ++place) {
        const double record = previous.records[place].orderIndex;
        if (!(record >= 0 && record < double(recordIDs.size())))
            return std::nullopt;
        if (!moved[size_t(record)])
            kept.push_back(place);
    }
    auto keptRow = [&](qsizetype place) { return firstRow + qint64(previous.records[place].orderIndex); };
    // Rows with data come first; after them, in a view without filters, the rest in row order.
    const auto withDataEnd = filters.isEmpty() ? std::partition_point(kept.cbegin(), kept.cend(),
                                 [&](qsizetype place) { return ViewRowRules::rowHasData(keptRow(place), after); })
                                               : kept.cend();

    struct Placed {
        qint64 row;
        QByteArray key;
        bool hasData;
    };
    std::vector<Placed> placed;
    for (const qint64 row : changed) {
        const bool hasData = ViewRowRules::rowHasData(row, after);
        if (!filters.isEmpty() && (!hasData || !ViewRowRules::rowMatchesFilters(row, after, filters)))
            continue;
        placed.push_back(
            Placed { row, hasData && !sorts.isEmpty() ? rowKey(after, row, sorts) : QByteArray(), hasData });
    }
    // The whole sort's rule: with data first, then by keys, then by row.
    auto before_ = [](const Placed& a, const Placed& b) {
        if (a.hasData != b.hasData)
            return a.hasData;
        if (a.hasData && a.key != b.key)
            return a.key < b.key;
        return a.row < b.row;
    };
    std::sort(placed.begin(), placed.end(), before_);
    // Each placed record goes before the first kept one that sorts after it.
    std::vector<qsizetype> positions;
    positions.reserve(placed.size());
    QHash<qint64, QByteArray> keys;
    auto keptKey = [&](qint64 row) -> const QByteArray& {
        auto found = keys.find(row);
        if (found == keys.end())
            found = keys.insert(row, rowKey(after, row, sorts));
        return *found;
    };
    for (const Placed& entry : placed) {
        const auto from = entry.hasData ? kept.cbegin() : withDataEnd;
        const auto to = entry.hasData ? withDataEnd : kept.cend();
        const auto at = std::partition_point(from, to, [&](qsizetype place) {
            const qint64 row = keptRow(place);
            if (!entry.hasData || sorts.isEmpty())
                return row < entry.row;
            const QByteArray& key = keptKey(row);
            return key != entry.key ? key < entry.key : row < entry.row;
        });
        positions.push_back(at - kept.cbegin());
    }

    TableRecordOrder result;
    result.tableID = after.id();
    result.source = TableRecordOrderSource::memory;
    result.records.reserve(qsizetype(kept.size() + placed.size()));
    size_t next = 0;
    for (size_t i = 0; i <= kept.size(); ++i) {
        for (; next < placed.size() && positions[next] == qsizetype(i); ++next) {
            const qsizetype record = qsizetype(placed[next].row - firstRow);
            result.records.append(TableOrderedRecord { recordIDs.at(record), double(record), {}, {} });
        }
        if (i < kept.size())
            result.records.append(previous.records[kept[i]]);
    }
    return result;
}

} // namespace zavovoz
