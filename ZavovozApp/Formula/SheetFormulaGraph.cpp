/*
 * Records what each formula of a sheet reads and walks those records backwards from changed cells
 * to the formulas to recompute. build and addFormula both register through addParsedFormula, which
 * fills the maps that removeFormula empties again; update compares formula texts and re-registers
 * those that differ. transitiveDependents follows three kinds of reference: field columns within a
 * row, single cells, and ranges through an index sorted by top row. Registering or removing a
 * formula drops that index, so build and update put it back as their last step. affectedFormulas
 * ties this to the registry's stored graph.
 */
#include "Formula/SheetFormulaGraph.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaRangeAggregates.h"
#include "Formula/FormulaTrees.h"
#include "Support/NumberText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zavovoz {

namespace {

// A range with its corners ordered and raised to 1: exactly the cells it reads.
struct Rectangle {
    qint64 top, bottom, left, right;

    // Corners may come in either order: rows 5 to 2 give top 2 and bottom 5, and a row of 0 or
    // less counts as 1.
    explicit Rectangle(const CellRange& range)
        : top(std::max<qint64>(std::min(range.start.row, range.end.row), 1))
        , bottom(std::max<qint64>(std::max(range.start.row, range.end.row), 1))
        , left(std::max<qint64>(std::min(range.start.column, range.end.column), 1))
        , right(std::max<qint64>(std::max(range.start.column, range.end.column), 1))
    {
    }
    bool covers(const CellAddress& cell) const
    {
        return cell.row >= 1 && cell.column >= 1 && cell.row >= top && cell.row <= bottom && cell.column >= left
            && cell.column <= right;
    }
};

// No value means that the address holds no formula to recalculate, whether the cell is absent or
// holds plain data. update and formulaSourcesChanged compare this with the recorded source.
std::optional<QString> formulaText(const SpreadsheetSheet& sheet, const CellAddress& address)
{
    const auto cell = sheet.cells().constFind(address);
    if (cell == sheet.cells().constEnd() || !FormulaEvaluator::isRecalculableFormula(cell->rawValue))
        return std::nullopt;
    return cell->rawValue.toString();
}

} // namespace

struct SheetFormulaGraph::RangeIndex {
    struct Entry {
        Rectangle area;
        CellAddress formula;
    };
    std::vector<Entry> entries; // by top row
    // Largest bottom minus top, so 0 for ranges of one row and 9 for rows 1 to 10. It may exceed
    // the tallest range present but must not fall below it, or the walk would miss readers.
    qint64 maxHeight = 0;
};

std::shared_ptr<const SheetFormulaGraph::RangeIndex> SheetFormulaGraph::makeRangeIndex() const
{
    auto index = std::make_shared<RangeIndex>();
    index->entries.reserve(size_t(rangeFormulas.size()));
    for (const CellAddress& address : rangeFormulas) {
        const FormulaCellDependencies* entry = std::as_const(formulas).find(address);
        if (!entry)
            continue;
        // A formula with several ranges gets one entry for each, all carrying its address.
        for (const CellRange& range : entry->ranges) {
            const Rectangle area(range);
            index->entries.push_back({ area, address });
            index->maxHeight = std::max(index->maxHeight, area.bottom - area.top);
        }
    }
    // The walk searches by top row with a binary search, which needs this order.
    std::sort(index->entries.begin(), index->entries.end(),
        [](const RangeIndex::Entry& left, const RangeIndex::Entry& right) { return left.area.top < right.area.top; });
    return index;
}

bool operator==(const SheetFormulaGraph& left, const SheetFormulaGraph& right)
{
    return left.formulas == right.formulas && left.formulaColumnsByFieldColumn == right.formulaColumnsByFieldColumn
        && left.dependentsByCell == right.dependentsByCell && left.rangeFormulas == right.rangeFormulas;
}

SheetFormulaGraph SheetFormulaGraph::build(const SpreadsheetSheet& sheet)
{
    SheetFormulaGraph graph;
    const SheetFieldNameIndex::Index index = SheetFieldNameIndex::build(sheet);
    // In row-major order, so that a column filled down is read as one tree.
    QList<CellAddress> ordered;
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
        if (FormulaEvaluator::isRecalculableFormula(it.value().rawValue))
            ordered.append(it.key());
    }
    FormulaEvaluator::sortRowMajor(ordered);
    graph.formulas.reserve(ordered.size());
    // One instance serves the whole loop, so that a formula can share the tree of an earlier one.
    FormulaTrees trees;
    for (const CellAddress& address : std::as_const(ordered)) {
        const QString& source = sheet.cells().constFind(address)->rawValue;
        graph.addParsedFormula(address, source, trees.parseAt(address, source), sheet, index);
    }
    // Each registration above dropped the index, so it is gathered once, after the last.
    graph.indexRanges();
    return graph;
}

void SheetFormulaGraph::addFormula(const CellAddress& address, const QString& source, const SpreadsheetSheet& sheet,
    const SheetFieldNameIndex::Index& fieldNameIndex)
{
    // addParsedFormula collects into the entry at the address and counts its fields up. Over an
    // old entry it would mix both formulas' reads and leave counts that no later removal takes
    // back.
    if (formulas.contains(address))
        removeFormula(address);
    addParsedFormula(address, source, FormulaTrees::parse(source), sheet, fieldNameIndex);
}

void SheetFormulaGraph::addParsedFormula(const CellAddress& address, const QString& source,
    const FormulaTrees::Entry& parsed, const SpreadsheetSheet& sheet, const SheetFieldNameIndex::Index& fieldNameIndex)
{
    m_rangeIndex.reset();
    // Filled where it is kept: the graph holds nothing at the address yet.
    FormulaCellDependencies& dependencies = formulas[address];
    if (parsed.tree) {
        try {
            FormulaCellDependencies::collect(*parsed.tree, sheet, fieldNameIndex, dependencies, parsed.rowShift);
        } catch (...) {
            // collect writes straight into the stored entry, so a throw halfway could leave part
            // of the reads behind; the entry starts over empty.
            dependencies = FormulaCellDependencies();
        }
    }
    // Unreadable formulas read nothing; their evaluation reports the error.
    dependencies.source = source;
    for (qint64 column : std::as_const(dependencies.fieldColumns)) {
        // Only the first naming adds the column. If C2 and C5 both name field column 1, the count
        // under (1, 3) is 2, and column 3 stays listed until both are gone.
        if (++m_fieldNamings[{ column, address.column }] == 1)
            formulaColumnsByFieldColumn[column].insert(address.column);
    }
    for (const CellAddress& cell : std::as_const(dependencies.cells))
        dependentsByCell[cell].insert(address);
    if (!dependencies.ranges.isEmpty())
        rangeFormulas.insert(address);
}

void SheetFormulaGraph::indexRanges() { m_rangeIndex = makeRangeIndex(); }

void SheetFormulaGraph::removeFormula(const CellAddress& address)
{
    const FormulaCellDependencies* found = std::as_const(formulas).find(address);
    if (!found)
        return;
    // A copy, since removing the entry ends the life of what found points to, while the loops
    // below still need its lists.
    const FormulaCellDependencies removed = *found;
    formulas.remove(address);
    m_rangeIndex.reset();
    for (qint64 field : removed.fieldColumns) {
        // How many formulas of the column name the field, kept as they come and go, so that
        // removing one does not look through every other formula.
        const auto named = m_fieldNamings.find({ field, address.column });
        if (named != m_fieldNamings.end()) {
            if (--named.value() > 0)
                continue;
            m_fieldNamings.erase(named);
        } else {
            bool stillNamed = false;
            // Without a count the remaining formulas are searched instead. The removed one has
            // already left the map, so it cannot find itself.
            for (auto it = formulas.constBegin(); it != formulas.constEnd() && !stillNamed; ++it)
                stillNamed = it.key().column == address.column && it.value().fieldColumns.contains(field);
            if (stillNamed)
                continue;
        }
        const auto entry = formulaColumnsByFieldColumn.find(field);
        if (entry == formulaColumnsByFieldColumn.end())
            continue;
        entry->remove(address.column);
        if (entry->isEmpty())
            formulaColumnsByFieldColumn.erase(entry);
    }
    for (const CellAddress& cell : removed.cells) {
        CompactSet<CellAddress>* entry = dependentsByCell.find(cell);
        if (!entry)
            continue;
        entry->remove(address);
        // Equality compares the maps key by key, so an empty set left here would make this graph
        // differ from a freshly built one.
        if (entry->isEmpty())
            dependentsByCell.remove(cell);
    }
    rangeFormulas.remove(address);
}

bool SheetFormulaGraph::update(const QSet<CellAddress>& changedCells, const SpreadsheetSheet& sheet)
{
    QList<std::pair<CellAddress, std::optional<QString>>> edits;
    for (const CellAddress& address : changedCells) {
        std::optional<QString> text = formulaText(sheet, address);
        const FormulaCellDependencies* existing = std::as_const(formulas).find(address);
        // With a formula in the cell, an edit is a new address or a different text; without one,
        // it is an address still recorded. Formulas with unchanged text keep the columns their
        // field names had when registered, so a changed header needs build instead.
        if (text ? !existing || existing->source != *text : existing != nullptr)
            edits.append({ address, std::move(text) });
    }
    if (edits.isEmpty())
        return false;
    // Most of the table's formulas rewritten (a paste over a formula column): one build reads
    // filled-down formulas as shared trees, which registering each on its own does not.
    if (edits.size() > rebuiltUpdateEdits && edits.size() * 2 > formulas.size()) {
        *this = build(sheet);
        return true;
    }
    // A few edits patch the ordered ranges, in place when no other graph shares them; a
    // table of many range formulas would otherwise sort them all again for each typed formula.
    std::shared_ptr<const RangeIndex> kept = edits.size() <= patchedRangeEdits ? m_rangeIndex : nullptr;
    std::shared_ptr<RangeIndex> patched;
    std::optional<SheetFieldNameIndex::Index> index;
    for (const auto& [address, text] : std::as_const(edits)) {
        const FormulaCellDependencies* existing = std::as_const(formulas).find(address);
        const bool hadRanges = existing && !existing->ranges.isEmpty();
        removeFormula(address);
        if (text) {
            // Built at the first formula to register, so an update that only removes formulas does
            // not read the header row.
            if (!index)
                index = SheetFieldNameIndex::build(sheet);
            addFormula(address, *text, sheet, *index);
        }
        const FormulaCellDependencies* added = std::as_const(formulas).find(address);
        const bool hasRanges = added && !added->ranges.isEmpty();
        if (!kept || (!hadRanges && !hasRanges))
            continue;
        if (!patched) {
            // The member was reset by the calls above, so a count of 1 means that kept is the sole
            // owner and the index may be changed in place. Otherwise another holder still reads
            // it, and a copy is patched.
            patched = kept.use_count() == 1 ? std::const_pointer_cast<RangeIndex>(kept)
                                            : std::make_shared<RangeIndex>(*kept);
            kept = patched;
        }
        // maxHeight stays as it is when the tallest range goes: a value too large only lengthens
        // the scan in transitiveDependents.
        if (hadRanges)
            std::erase_if(patched->entries,
                [&edited = address](const RangeIndex::Entry& entry) { return entry.formula == edited; });
        if (!hasRanges)
            continue;
        for (const CellRange& range : added->ranges) {
            const Rectangle area(range);
            // Placed after the entries with an equal top, which keeps the order the binary search
            // relies on.
            const auto place = std::upper_bound(patched->entries.begin(), patched->entries.end(), area.top,
                [](qint64 top, const RangeIndex::Entry& entry) { return top < entry.area.top; });
            patched->entries.insert(place, { area, address });
            patched->maxHeight = std::max(patched->maxHeight, area.bottom - area.top);
        }
    }
    // Nothing was kept when there was no index before or when more than patchedRangeEdits formulas
    // changed; the index is then gathered from the finished maps.
    m_rangeIndex = kept ? kept : makeRangeIndex();
    return true;
}

bool SheetFormulaGraph::formulaSourcesChanged(
    const QSet<CellAddress>& changedCells, const SpreadsheetSheet& sheet) const
{
    // The same comparison as in update, but it stops at the first difference and leaves the graph
    // alone.
    for (const CellAddress& address : changedCells) {
        const std::optional<QString> text = formulaText(sheet, address);
        const FormulaCellDependencies* existing = formulas.find(address);
        const bool recorded = existing != nullptr;
        if (text.has_value() != recorded || (text && existing->source != *text))
            return true;
    }
    return false;
}

QSet<CellAddress> SheetFormulaGraph::transitiveDependents(
    const QSet<CellAddress>& changedCells, ChangedFormulas changedFormulas) const
{
    QSet<CellAddress> result;
    if (formulas.isEmpty())
        return result;
    // Leaving them out here does not bar them from the result: a changed formula that reads
    // another changed cell is still reached by the walk.
    if (changedFormulas == ChangedFormulas::included) {
        for (const CellAddress& address : changedCells) {
            if (formulas.contains(address))
                result.insert(address);
        }
    }
    // A missing index is gathered at most once per call, when the first cell needs it, and is not
    // stored, as the method is const.
    std::shared_ptr<const RangeIndex> ranges = m_rangeIndex;
    QList<CellAddress> stack(changedCells.begin(), changedCells.end());
    QSet<CellAddress> visited;
    const auto reach = [&](const CellAddress& dependent) {
        if (!result.contains(dependent)) {
            result.insert(dependent);
            stack.append(dependent);
        }
    };
    while (!stack.isEmpty()) {
        const CellAddress cell = stack.takeLast();
        // A cell can be on the stack twice, as a changed cell and as a dependent. Skipping repeats
        // also ends the walk when formulas refer to each other in a circle.
        if (visited.contains(cell))
            continue;
        visited.insert(cell);
        if (const auto columns = formulaColumnsByFieldColumn.constFind(cell.column);
            columns != formulaColumnsByFieldColumn.constEnd()) {
            for (qint64 column : *columns) {
                // A field reference is followed within its own row: if column 3 names field column
                // 1, a change in A7 leads to C7, provided a formula is there.
                const CellAddress sameRow = CellAddress::unclamped(cell.row, column);
                if (column != cell.column && formulas.contains(sameRow))
                    reach(sameRow);
            }
        }
        if (const CompactSet<CellAddress>* readers = dependentsByCell.find(cell)) {
            for (const CellAddress& reader : *readers)
                reach(reader);
        }
        if (rangeFormulas.isEmpty() || cell.row < 1 || cell.column < 1)
            continue;
        if (!ranges)
            ranges = makeRangeIndex();
        // Only ranges whose top lies within the tallest range's height above the cell can
        // cover it.
        const qint64 lowestTop = NumberText::saturatingAdd(cell.row, -ranges->maxHeight);
        auto it = std::lower_bound(ranges->entries.begin(), ranges->entries.end(), lowestTop,
            [](const RangeIndex::Entry& entry, qint64 top) { return entry.area.top < top; });
        for (; it != ranges->entries.end() && it->area.top <= cell.row; ++it) {
            // A formula lying inside its own range is not reached from itself here.
            if (it->formula != cell && it->area.covers(cell))
                reach(it->formula);
        }
    }
    return result;
}

QSet<CellAddress> SheetFormulaGraph::rollupDependents(
    const QUuid& changedSheetID, const QSet<QString>& changedFieldNames) const
{
    QSet<CellAddress> result;
    for (auto it = formulas.constBegin(); it != formulas.constEnd(); ++it) {
        for (const FormulaCellDependencies::RollupDependency& rollup : it.value().rollups) {
            // A rollup without a recorded table or field matches any, so its formula is recomputed
            // rather than missed.
            const bool tableMatches = !rollup.targetSheetID || *rollup.targetSheetID == changedSheetID;
            const bool fieldMatches = !rollup.targetFieldFolded || changedFieldNames.isEmpty()
                || changedFieldNames.contains(*rollup.targetFieldFolded);
            if (tableMatches && fieldMatches) {
                result.insert(it.key());
                break;
            }
        }
    }
    return result;
}

QSet<CellAddress> SheetFormulaGraph::formulaAddresses() const
{
    QSet<CellAddress> addresses;
    addresses.reserve(formulas.size());
    for (auto it = formulas.constBegin(); it != formulas.constEnd(); ++it)
        addresses.insert(it.key());
    return addresses;
}

QSet<CellAddress> SheetFormulaGraph::rollupFormulaAddresses() const
{
    QSet<CellAddress> addresses;
    for (auto it = formulas.constBegin(); it != formulas.constEnd(); ++it) {
        if (!it.value().rollups.isEmpty())
            addresses.insert(it.key());
    }
    return addresses;
}

std::pair<QSet<CellAddress>, FormulaRecalcStats> SheetFormulaGraph::affectedFormulas(
    const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells)
{
    if (changedCells.isEmpty())
        return { {}, {} };
    FormulaRangeAggregates::shared().cellsChanged(
        sheet, sheet.cellsBaseRevision(), QList<CellAddress>(changedCells.begin(), changedCells.end()));
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    // Any changed address in row 1 counts, even if its header text ends up the same.
    const bool headerChanged = sheet.usesHeaderRow()
        && std::any_of(
            changedCells.begin(), changedCells.end(), [](const CellAddress& address) { return address.row == 1; });
    if (headerChanged) {
        const SheetFormulaGraph rebuilt = registry.buildAndStore(sheet);
        QSet<CellAddress> affected = rebuilt.formulaAddresses();
        // Read before the set is moved into the result.
        const qint64 count = affected.size();
        return { std::move(affected), { count, 0, true } };
    }
    // A formula written, changed or removed changes the graph by itself alone: the formulas
    // that read its cell are reached below, like those of a value typed there.
    const SheetFormulaGraph graph = registry.updatedGraph(sheet, changedCells);
    QSet<CellAddress> affected = graph.transitiveDependents(changedCells, SheetFormulaGraph::ChangedFormulas::included);
    const qint64 count = affected.size();
    return { std::move(affected), { count, 0, false } };
}

} // namespace zavovoz
