#include "Persistence/Window/SheetRecordOrder.h"

#include "Model/ViewRowRules.h"

#include "Persistence/Window/IndexedRecordFilter.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Persistence/Window/TableCellChanges.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

bool namesRecordTime(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    return std::any_of(filters.begin(), filters.end(), [&](const ViewFilterRule& rule) {
        return isTimestamp(ViewRowRules::viewColumnType(rule.column, table));
    }) || std::any_of(sorts.begin(), sorts.end(), [&](const ViewSortRule& rule) {
        return isTimestamp(ViewRowRules::viewColumnType(rule.column, table));
    });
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

// A changed record whose place in a view may differ: its holding of data, or a text that a
// filter or sort of the view reads, changed.
struct MovedRecord {
    qint64 row;
    bool hadData;
    bool hasData;
};

std::vector<MovedRecord> movedRecords(const QList<qint64>& changed, const SpreadsheetSheet& before,
    const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    QList<qint64> columns;
    for (const ViewFilterRule& rule : filters)
        columns.append(std::max<qint64>(rule.column, 1));
    for (const ViewSortRule& rule : sorts)
        columns.append(std::max<qint64>(rule.column, 1));
    std::vector<MovedRecord> moving;
    for (const qint64 row : changed) {
        const MovedRecord record { row, ViewRowRules::rowHasData(row, before), ViewRowRules::rowHasData(row, after) };
        const bool textChanged = std::any_of(columns.cbegin(), columns.cend(), [&](qint64 column) {
            return ViewRowRules::viewComparisonText(before, row, column)
                != ViewRowRules::viewComparisonText(after, row, column);
        });
        if (textChanged || record.hadData != record.hasData)
            moving.push_back(record);
    }
    return moving;
}

// Where the moving records stand in the order of `before`, ascending: each is found by a binary
// search of its stretch (the records holding data by their keys, then by row; the rest by row).
// None when one is not where the order's rule puts it.
std::optional<std::vector<qsizetype>> leavingPositions(const std::vector<qint32>& order,
    const std::vector<MovedRecord>& moving, const SpreadsheetSheet& before, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts)
{
    const qint64 firstRow = before.firstRecordRow();
    QHash<qint64, QByteArray> keys;
    const auto keyOf = [&](qint64 row) -> const QByteArray& {
        auto found = keys.find(row);
        if (found == keys.end())
            found = keys.insert(row, rowKey(before, row, sorts));
        return *found;
    };
    const auto dataEnd = filters.isEmpty() ? std::partition_point(order.cbegin(), order.cend(),
                             [&](qint32 place) { return ViewRowRules::rowHasData(firstRow + place, before); })
                                           : order.cend();
    std::vector<qsizetype> positions;
    for (const MovedRecord& record : moving) {
        if (!filters.isEmpty() && !(record.hadData && ViewRowRules::rowMatchesFilters(record.row, before, filters)))
            continue;
        const bool byKey = record.hadData && !sorts.isEmpty();
        const auto at = std::partition_point(
            record.hadData ? order.cbegin() : dataEnd, record.hadData ? dataEnd : order.cend(), [&](qint32 place) {
                const qint64 row = firstRow + place;
                if (!byKey || row == record.row)
                    return row < record.row;
                const QByteArray& key = keyOf(row);
                const QByteArray& wanted = keyOf(record.row);
                return key != wanted ? key < wanted : row < record.row;
            });
        if (at == order.cend() || firstRow + *at != record.row)
            return std::nullopt;
        positions.push_back(at - order.cbegin());
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

// `kept`, an order without the moving records, with those of them that the view shows in their
// places: the whole sort's rule is with data first, then by keys, then by row.
std::vector<qint32> withEntered(const std::vector<qint32>& kept, const std::vector<MovedRecord>& moving,
    const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    const qint64 firstRow = after.firstRecordRow();
    auto keptRow = [&](qint32 record) { return firstRow + qint64(record); };
    // Rows with data come first; after them, in a view without filters, the rest in row order.
    const auto withDataEnd = filters.isEmpty() ? std::partition_point(kept.cbegin(), kept.cend(),
                                 [&](qint32 record) { return ViewRowRules::rowHasData(keptRow(record), after); })
                                               : kept.cend();
    struct Placed {
        qint64 row;
        QByteArray key;
        bool hasData;
    };
    std::vector<Placed> placed;
    for (const MovedRecord& record : moving) {
        if (!filters.isEmpty() && (!record.hasData || !ViewRowRules::rowMatchesFilters(record.row, after, filters)))
            continue;
        placed.push_back(Placed { record.row,
            record.hasData && !sorts.isEmpty() ? rowKey(after, record.row, sorts) : QByteArray(), record.hasData });
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.hasData != b.hasData)
            return a.hasData;
        if (a.hasData && a.key != b.key)
            return a.key < b.key;
        return a.row < b.row;
    });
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
        const auto at = std::partition_point(from, to, [&](qint32 record) {
            const qint64 row = keptRow(record);
            if (!entry.hasData || sorts.isEmpty())
                return row < entry.row;
            const QByteArray& key = keptKey(row);
            return key != entry.key ? key < entry.key : row < entry.row;
        });
        positions.push_back(at - kept.cbegin());
    }
    std::vector<qint32> result;
    result.reserve(kept.size() + placed.size());
    qsizetype from = 0;
    for (size_t next = 0; next < placed.size(); ++next) {
        result.insert(result.end(), kept.cbegin() + from, kept.cbegin() + positions[next]);
        from = positions[next];
        result.push_back(qint32(placed[next].row - firstRow));
    }
    result.insert(result.end(), kept.cbegin() + from, kept.cend());
    return result;
}

// One flag a record place: whether the record holds data and passes every filter. The rules
// the column indexes answer narrow the flags at once; the others are asked of the records
// still passing.
std::vector<char> passingPlaces(
    const SpreadsheetSheet& table, const QList<bool>& holding, const QList<ViewFilterRule>& filters)
{
    std::vector<char> passing(holding.cbegin(), holding.cend());
    QList<ViewFilterRule> asked;
    for (const ViewFilterRule& rule : filters)
        if (!IndexedRecordFilter::narrow(table, rule, passing))
            asked.append(rule);
    if (asked.isEmpty())
        return passing;
    const qint64 firstRow = table.firstRecordRow();
    QList<qint64> rows;
    for (size_t place = 0; place < passing.size(); ++place) {
        if (passing[place])
            rows.append(firstRow + qint64(place));
    }
    std::fill(passing.begin(), passing.end(), 0);
    for (const qint64 row : ViewRowRules::rowsMatchingFilters(rows, table, asked))
        passing[size_t(row - firstRow)] = 1;
    return passing;
}

// Which records hold data: from the indexes when they are in, else read from the table.
QList<bool> recordsHoldingData(const SpreadsheetSheet& table)
{
    if (std::optional<QList<bool>> known = SheetSortIndexes::shared().recordsHoldingData(table))
        return std::move(*known);
    QList<qint64> rows(table.recordIDs().size(), 0);
    std::iota(rows.begin(), rows.end(), table.firstRecordRow());
    return ViewRowRules::rowsHoldData(rows, table);
}

} // namespace

std::optional<TableRecordOrder> SheetRecordOrder::order(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    const std::optional<std::vector<qint32>> found = places(table, filters, sorts);
    if (!found)
        return std::nullopt;
    return fromPlaces(table, *found);
}

std::optional<std::vector<qint32>> SheetRecordOrder::places(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    if (namesRecordTime(table, filters, sorts))
        return std::nullopt;

    const qsizetype count = table.recordIDs().size();
    const qint64 firstRow = table.firstRecordRow();
    std::vector<qint32> places;
    if (filters.isEmpty() && sorts.isEmpty()) {
        places.resize(size_t(count));
        std::iota(places.begin(), places.end(), 0);
        return places;
    }
    // A view sorted by one column of a large table walks that column's index when it is in.
    if (filters.isEmpty() && sorts.size() == 1)
        if (std::optional<std::vector<qint32>> indexed = SheetSortIndexes::shared().sortedPlaces(table, sorts.first()))
            return indexed;

    // A filtered view shows only the rows that hold data; a sorted one puts the rows without
    // data last in row order, whatever the sorts say.
    const QList<bool> holding = recordsHoldingData(table);
    QList<qint64> withData;
    if (!filters.isEmpty()) {
        const std::vector<char> passing = passingPlaces(table, holding, filters);
        // The records that pass, in the order of the one sort's index when it is in.
        if (sorts.size() == 1)
            if (std::optional<std::vector<qint32>> indexed
                = SheetSortIndexes::shared().sortedPlaces(table, sorts.first(), &passing))
                return indexed;
        for (qsizetype record = 0; record < count; ++record) {
            if (passing[size_t(record)])
                places.push_back(qint32(record));
        }
        if (sorts.isEmpty())
            return places;
        withData.reserve(qsizetype(places.size()));
        for (const qint32 place : places)
            withData.append(firstRow + place);
        places.clear();
    } else {
        withData.reserve(count);
        for (qsizetype record = 0; record < count; ++record) {
            if (holding[record])
                withData.append(firstRow + record);
        }
    }
    const QList<qint64> rows = sorts.isEmpty() ? withData : ViewRowRules::sortedRowsHoldingData(withData, table, sorts);
    places.reserve(size_t(filters.isEmpty() ? count : rows.size()));
    for (const qint64 row : rows)
        places.push_back(qint32(row - firstRow));
    if (filters.isEmpty()) {
        for (qsizetype record = 0; record < count; ++record) {
            if (!holding[record])
                places.push_back(qint32(record));
        }
    }
    return places;
}

TableRecordOrder SheetRecordOrder::fromPlaces(const SpreadsheetSheet& table, const std::vector<qint32>& places)
{
    return slice(table, places, 0, qint64(places.size()));
}

TableRecordOrder SheetRecordOrder::slice(
    const SpreadsheetSheet& table, const std::vector<qint32>& places, qint64 from, qint64 to)
{
    const QList<QUuid>& recordIDs = table.recordIDs();
    TableRecordOrder result;
    result.tableID = table.id();
    result.source = TableRecordOrderSource::memory;
    const qint64 start = std::clamp<qint64>(from, 0, qint64(places.size()));
    const qint64 end = std::clamp<qint64>(to, start, qint64(places.size()));
    result.records.reserve(end - start);
    for (qint64 position = start; position < end; ++position) {
        const qint32 place = places[size_t(position)];
        result.records.append(TableOrderedRecord { recordIDs.at(place), double(place), {}, {} });
    }
    return result;
}

std::optional<TableRecordOrder> SheetRecordOrder::updated(const TableRecordOrder& previous,
    const SpreadsheetSheet& before, const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts)
{
    if (previous.source != TableRecordOrderSource::memory || previous.tableID != after.id())
        return std::nullopt;
    // An order from memory numbers its records by their places.
    auto places = std::make_shared<std::vector<qint32>>();
    places->reserve(size_t(previous.records.size()));
    const qsizetype count = before.recordIDs().size();
    for (const TableOrderedRecord& record : previous.records) {
        if (!(record.orderIndex >= 0 && record.orderIndex < double(count)))
            return std::nullopt;
        places->push_back(qint32(record.orderIndex));
    }
    const std::shared_ptr<const std::vector<qint32>> moved = updatedPlaces(places, before, after, filters, sorts);
    if (!moved)
        return std::nullopt;
    return fromPlaces(after, *moved);
}

std::shared_ptr<const std::vector<qint32>> SheetRecordOrder::updatedPlaces(
    const std::shared_ptr<const std::vector<qint32>>& previous, const SpreadsheetSheet& before,
    const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    if (!previous || !TableCellChanges::onlyCellsDiffer(before, after) || namesRecordTime(after, filters, sorts))
        return nullptr;
    // A type read from the column's first cells may change with them, and with it every key.
    for (const ViewFilterRule& rule : filters)
        if (ViewRowRules::viewColumnType(rule.column, before) != ViewRowRules::viewColumnType(rule.column, after))
            return nullptr;
    for (const ViewSortRule& rule : sorts)
        if (ViewRowRules::viewColumnType(rule.column, before) != ViewRowRules::viewColumnType(rule.column, after))
            return nullptr;
    // Without filters and sorts the order is the table's rows, whatever they hold.
    if (filters.isEmpty() && sorts.isEmpty())
        return previous;

    const std::optional<QList<qint64>> changed = TableCellChanges::changedRecordRows(before, after);
    if (!changed)
        return nullptr;
    const std::vector<qint32>& order = *previous;
    const std::vector<MovedRecord> moving = movedRecords(*changed, before, after, filters, sorts);
    // Records whose texts in the view's columns and whose holding of data stayed keep their place.
    if (moving.empty())
        return previous;

    std::optional<std::vector<qsizetype>> leaving = leavingPositions(order, moving, before, filters, sorts);
    if (!leaving)
        return nullptr;
    std::vector<qint32> kept;
    kept.reserve(order.size());
    qsizetype from = 0;
    for (const qsizetype position : *leaving) {
        kept.insert(kept.end(), order.cbegin() + from, order.cbegin() + position);
        from = position + 1;
    }
    kept.insert(kept.end(), order.cbegin() + from, order.cend());
    return std::make_shared<const std::vector<qint32>>(withEntered(kept, moving, after, filters, sorts));
}

} // namespace zavovoz
