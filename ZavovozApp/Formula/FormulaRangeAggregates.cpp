/*
 * Keeps, for each table, lists of what the cells of a range add to an aggregate. range() returns a
 * kept list when revision and column types match, and otherwise builds and stores a new one;
 * cellsChanged() carries kept lists over to the next revision by re-reading only the changed
 * cells. Building and updating both read cells through entryOf(), so the two classify a cell
 * alike. The tables and the use clock are guarded by m_lock, while lists are handed out as shared
 * pointers to const data that stay valid after eviction.
 */
#include "Formula/FormulaRangeAggregates.h"

#include "Formula/FormulaEvaluator.h"
#include "Model/CellValueParser.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zavovoz {

namespace {

// Entries kept over all tables (32 bytes each), and ranges kept per table: many distinct
// large ranges (running totals) are cheaper read afresh than kept.
constexpr size_t entryBudget = 2'000'000;
constexpr qsizetype rangesPerTable = 32;

// Both corners belong to the area, and they must be ordered, otherwise nothing is covered.
bool covers(const CellRange& area, const CellAddress& cell)
{
    return cell.row >= area.start.row && cell.row <= area.end.row && cell.column >= area.start.column
        && cell.column <= area.end.column;
}

// For the binary search in update(). It must agree with the order in which addressesOf() lists the
// cells, or existing entries would not be found.
bool before(const FormulaRangeAggregates::Entry& entry, const CellAddress& address) { return entry.address < address; }

} // namespace

// Created on the first call; C++ guarantees a single initialization even when several threads
// arrive together.
FormulaRangeAggregates& FormulaRangeAggregates::shared()
{
    static FormulaRangeAggregates aggregates;
    return aggregates;
}

// Booleans count as 1 or 0, and text that reads as a number counts as that number: "12" adds 12,
// "abc" is other, blank text adds nothing. Address and formula flag are left for entryOf() to fill
// in.
FormulaRangeAggregates::Entry FormulaRangeAggregates::contributionOf(const CellValue& value, QList<QDateTime>& dates)
{
    Entry entry;
    switch (value.kind()) {
    case CellValue::Kind::number:
        entry.kind = Entry::Kind::number;
        entry.number = *value.asNumber();
        break;
    case CellValue::Kind::boolean:
        entry.kind = Entry::Kind::number;
        entry.number = *value.asBoolean() ? 1 : 0;
        break;
    case CellValue::Kind::text:
        if (value.isBlank())
            break;
        if (const std::optional<double> n = NumberText::parseCLocale(TextServices::trimmed(*value.asText()))) {
            entry.kind = Entry::Kind::number;
            entry.number = *n;
        } else {
            entry.kind = Entry::Kind::other;
        }
        break;
    case CellValue::Kind::date:
        entry.kind = Entry::Kind::date;
        // The index is taken before the append, so the first date gets 0.
        entry.detail = qint32(dates.size());
        dates.append(*value.asDate());
        break;
    case CellValue::Kind::error:
        entry.kind = Entry::Kind::error;
        entry.detail = qint32(*value.asError());
        break;
    case CellValue::Kind::empty:
        break;
    }
    return entry;
}

// The value a pass reads for the cell when it does not recompute it (FormulaEvaluator's
// evaluation of a cell, without the cache and the cycle check).
FormulaRangeAggregates::Entry FormulaRangeAggregates::entryOf(
    const SpreadsheetSheet& sheet, const CellAddress& address, QList<QDateTime>& dates)
{
    const auto found = sheet.cells().constFind(address);
    Entry entry;
    if (found == sheet.cells().constEnd()) {
        // Nothing to add.
    } else if (FormulaEvaluator::isExternallyComputedFormula(found->rawValue)) {
        // Tested before the general formula case, so these cells count by their shown text and do
        // not get the formula flag.
        entry = contributionOf(CellValue::text(found->shownText()), dates);
    } else if (found->rawValue.startsWith(u'=')) {
        if (found->computedValue())
            entry = contributionOf(FormulaEvaluator::readStoredValue(*found->computedValue()), dates);
        else
            entry.kind = Entry::Kind::live;
        // Set after the assignment above, which replaces the whole entry and would reset the flag.
        entry.formula = true;
    } else {
        // The column type takes part in reading plain content, so kept entries are valid only for
        // the column types they were built with.
        entry = contributionOf(CellValueParser::parse(found->rawValue, sheet.columnType(address.column)), dates);
    }
    // Filled in last for the same reason, and also for a cell that does not exist, where the kind
    // stays none.
    entry.address = address;
    return entry;
}

// The corners are converted before subtracting, so the arithmetic cannot overflow an integer. Rows
// 2 to 4 and columns 1 to 3 give 3 * 3 = 9.
double FormulaRangeAggregates::sizeOf(const CellRange& area)
{
    return (double(area.end.row) - double(area.start.row) + 1)
        * (double(area.end.column) - double(area.start.column) + 1);
}

// Cells without content add nothing to any aggregate, so an area much larger than the table
// lists only the cells that exist, in the same row-major order.
QList<CellAddress> FormulaRangeAggregates::addressesOf(const SpreadsheetSheet& sheet, const CellRange& area)
{
    QList<CellAddress> addresses;
    const double size = sizeOf(area);
    // With 500 cells in the table, an area of 10000 addresses walks the 500 cells instead. In the
    // other branch the size is at most the cell count, so it fits the reserve call.
    if (size > double(sheet.cells().size())) {
        for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
            if (covers(area, it.key()))
                addresses.append(it.key());
        }
        FormulaEvaluator::sortRowMajor(addresses);
    } else {
        addresses.reserve(qsizetype(size));
        for (qint64 row = area.start.row; row <= area.end.row; ++row) {
            for (qint64 column = area.start.column; column <= area.end.column; ++column)
                addresses.append(CellAddress::unclamped(row, column));
        }
    }
    return addresses;
}

FormulaRangeAggregates::Range FormulaRangeAggregates::build(const SpreadsheetSheet& sheet, const CellRange& area)
{
    const QList<CellAddress> addresses = addressesOf(sheet, area);
    Range range;
    range.entries.reserve(size_t(addresses.size()));
    for (const CellAddress& address : addresses) {
        const Entry entry = entryOf(sheet, address, range.dates);
        // A formula stays listed even when its stored result adds nothing, because a pass that
        // recomputes it may get a different value.
        if (entry.kind != Entry::Kind::none || entry.formula)
            range.entries.push_back(entry);
    }
    return range;
}

// Needs the entries sorted by address. Dates are only appended: removing a replaced one would
// shift the indices that other entries hold.
void FormulaRangeAggregates::update(Range& range, const SpreadsheetSheet& sheet, const QList<CellAddress>& cells)
{
    for (const CellAddress& address : cells) {
        const Entry entry = entryOf(sheet, address, range.dates);
        const bool adds = entry.kind != Entry::Kind::none || entry.formula;
        // Searched anew for every address, since an insert or erase invalidates earlier iterators.
        // The position found is also where a new entry belongs to keep the order.
        const auto at = std::lower_bound(range.entries.begin(), range.entries.end(), address, before);
        const bool present = at != range.entries.end() && at->address == address;
        if (present && adds)
            *at = entry;
        else if (present)
            range.entries.erase(at);
        else if (adds)
            range.entries.insert(at, entry);
    }
}

std::shared_ptr<const FormulaRangeAggregates::Range> FormulaRangeAggregates::range(
    const SpreadsheetSheet& sheet, const CellRange& area)
{
    const quint64 revision = sheet.cellsRevision();
    {
        // The lock ends with this block, so a long build does not hold up other threads. Two
        // passes may therefore build the same range at once; the later insert then replaces the
        // earlier.
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto table = m_tables.find(sheet.id());
        if (table != m_tables.end() && table->revision == revision && table->columnTypes == sheet.columnTypes()) {
            const auto kept = table->ranges.find(area);
            if (kept != table->ranges.end()) {
                kept->lastUse = ++m_useClock;
                return kept->range;
            }
        }
    }
    auto built = std::make_shared<Range>(build(sheet, area));
    const std::lock_guard<std::mutex> lock(m_lock);
    Table& table = m_tables[sheet.id()];
    // The table may be new or may have changed while the lock was free. Its ranges share one
    // revision and one set of column types, so all of them go when either differs.
    if (table.revision != revision || table.columnTypes != sheet.columnTypes()) {
        table.revision = revision;
        table.columnTypes = sheet.columnTypes();
        table.ranges.clear();
    }
    // Inserted with the newest use, so eviction reaches it last. Even if it exceeds the budget
    // alone and is dropped at once, the caller still gets it through the local pointer.
    table.ranges.insert(area, Kept { built, ++m_useClock });
    evictBeyondBudget();
    return built;
}

void FormulaRangeAggregates::cellsChanged(const SpreadsheetSheet& sheet, quint64 from, const QList<CellAddress>& cells)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto table = m_tables.find(sheet.id());
    if (table == m_tables.end())
        return;
    const quint64 revision = sheet.cellsRevision();
    // range() has already stored entries for the current content, so applying the changes again is
    // unnecessary.
    if (table->revision == revision)
        return;
    // The changes lead from one revision to the next and can only be applied to entries of exactly
    // that starting revision; 0 is never accepted as one.
    if (from == 0 || table->revision != from || table->columnTypes != sheet.columnTypes()) {
        m_tables.erase(table);
        return;
    }
    for (auto it = table->ranges.begin(); it != table->ranges.end();) {
        QList<CellAddress> covered;
        for (const CellAddress& cell : cells) {
            if (covers(it.key(), cell))
                covered.append(cell);
        }
        // Many changes are cheaper read afresh when the range is next asked for.
        if (size_t(covered.size()) > it->range->entries.size() / 8 + 64) {
            // With 8000 entries the limit is 8000 / 8 + 64 = 1064 covered changes; one more drops
            // the range.
            it = table->ranges.erase(it);
            continue;
        }
        if (!covered.isEmpty()) {
            // A range handed out may be in use by a pass; it is replaced, not changed.
            if (it->range.use_count() > 1)
                it->range = std::make_shared<Range>(*it->range);
            // Only the map holds this list now. Further copies are taken from the map under
            // m_lock, so the count cannot rise during the update.
            update(*it->range, sheet, covered);
        }
        ++it;
    }
    // Set only after each range has been updated, dropped or found untouched, so the new revision
    // holds for all that remain.
    table->revision = revision;
}

bool FormulaRangeAggregates::holdsTable(const QUuid& sheetID)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_tables.contains(sheetID);
}

void FormulaRangeAggregates::removeTables(const QList<QUuid>& sheetIDs)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const QUuid& id : sheetIDs)
        m_tables.remove(id);
}

// The caller must hold m_lock; a std::mutex cannot be locked again by the same thread.
void FormulaRangeAggregates::evictBeyondBudget()
{
    // Each round counts afresh and removes one range, until the entry total fits and no table
    // holds more than rangesPerTable.
    for (;;) {
        size_t entries = 0;
        std::optional<QUuid> crowded;
        for (auto table = m_tables.cbegin(); table != m_tables.cend(); ++table) {
            for (const Kept& kept : table->ranges)
                entries += kept.range->entries.size();
            if (table->ranges.size() > rangesPerTable)
                crowded = table.key();
        }
        if (entries <= entryBudget && !crowded)
            return;
        // The least recently used range of the crowded table, or of all.
        std::optional<std::pair<QUuid, CellRange>> oldest;
        quint64 oldestUse = 0;
        for (auto table = m_tables.cbegin(); table != m_tables.cend(); ++table) {
            if (crowded && table.key() != *crowded)
                continue;
            for (auto kept = table->ranges.cbegin(); kept != table->ranges.cend(); ++kept) {
                // Every use takes a new clock value, so the smallest one marks the range unused
                // for longest.
                if (!oldest || kept->lastUse < oldestUse) {
                    oldest = std::pair(table.key(), kept.key());
                    oldestUse = kept->lastUse;
                }
            }
        }
        if (!oldest)
            return;
        // Drops only the map's share; a pass still reading the range keeps it alive. The table
        // stays with its revision even when it has no ranges left.
        m_tables[oldest->first].ranges.remove(oldest->second);
    }
}

} // namespace zavovoz
