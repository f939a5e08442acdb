/*
 * Stores cells sparsely as a sorted list of blocks, each covering 512 rows of one column, and
 * finds a cell by splitting its row into a block row and a slot. The list and the blocks are
 * copied on write, so lookups use const access and a write detaches what it touches. Writers keep
 * the list sorted, drop a block with its last cell and keep the counts in step; lookup, iteration
 * and equality depend on this. Iterators hold a position in the list, not a pointer to a cell.
 */
#include "Model/SheetCells.h"

#include <limits>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qint64 blockRows = SheetCellBlock::rowCount;

} // namespace

// The members use d without a null check, so the other constructors delegate here to get an empty
// index first.
SheetCells::SheetCells()
    : d(new Index)
{
}

SheetCells::SheetCells(const QHash<CellAddress, Cell>& cells)
    : SheetCells()
{
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        insert(it.key(), it.value());
}

SheetCells::SheetCells(std::initializer_list<std::pair<CellAddress, Cell>> cells)
    : SheetCells()
{
    // An address given twice keeps the later cell and counts once in size().
    for (const auto& [address, cell] : cells)
        insert(address, cell);
}

// Floor division, so that the unclamped rows a decoded file may hold (0, negative) still map
// to a block and a slot in 0..rowCount-1.
qint64 SheetCells::blockRowOf(qint64 row)
{
    // Integer division truncates toward zero, so a negative remainder means the quotient is one
    // too high. Row -1 gives 0, corrected to -1, and slotOf then gives -1 + 512 = 511. Row 513
    // gives block row 1, slot 1.
    qint64 block = row / blockRows;
    if (row % blockRows < 0)
        --block;
    return block;
}

int SheetCells::slotOf(qint64 row) { return int(row - blockRowOf(row) * blockRows); }

size_t SheetCells::lowerBound(qint64 blockRow, qint64 column) const
{
    const std::vector<Entry>& entries = d->entries;
    // Row-order filling touches the last blocks; look there before searching.
    if (!entries.empty()) {
        const Entry& last = entries.back();
        if (last.blockRow < blockRow || (last.blockRow == blockRow && last.column < column))
            return entries.size();
    }
    const auto found = std::lower_bound(entries.begin(), entries.end(), std::pair(blockRow, column),
        [](const Entry& entry, const std::pair<qint64, qint64>& key) {
            return entry.blockRow < key.first || (entry.blockRow == key.first && entry.column < key.second);
        });
    return size_t(found - entries.begin());
}

std::pair<size_t, int> SheetCells::locate(const CellAddress& address) const
{
    const qint64 blockRow = blockRowOf(address.row);
    const size_t entry = lowerBound(blockRow, address.column);
    const std::vector<Entry>& entries = d->entries;
    // lowerBound may return the place where a missing block would go, so the key is compared
    // before the slot is tested. Either miss gives the end position, which is why find() then
    // equals end().
    if (entry < entries.size() && entries[entry].blockRow == blockRow && entries[entry].column == address.column) {
        const int slot = slotOf(address.row);
        if (entries[entry].block->has(slot))
            return { entry, slot };
    }
    return { entries.size(), 0 };
}

std::vector<std::pair<qint64, qint64>> SheetCells::unsharedBlocks(const SheetCells& other) const
{
    std::vector<std::pair<qint64, qint64>> unshared;
    const std::vector<Entry>& mine = d->entries;
    const std::vector<Entry>& theirs = other.d->entries;
    size_t i = 0;
    size_t j = 0;
    auto before = [](const Entry& a, const Entry& b) {
        return a.blockRow < b.blockRow || (a.blockRow == b.blockRow && a.column < b.column);
    };
    // Merges the two sorted lists: a key held by one side is reported and only that side moves on.
    // For a key held by both, the block pointers alone are compared, so separate copies are
    // reported even if their cells are equal. Block row 1 is reported as row 512.
    while (i < mine.size() || j < theirs.size()) {
        if (j == theirs.size() || (i < mine.size() && before(mine[i], theirs[j]))) {
            unshared.emplace_back(mine[i].blockRow * blockRows, mine[i].column);
            ++i;
        } else if (i == mine.size() || before(theirs[j], mine[i])) {
            unshared.emplace_back(theirs[j].blockRow * blockRows, theirs[j].column);
            ++j;
        } else {
            if (mine[i].block.constData() != theirs[j].block.constData())
                unshared.emplace_back(mine[i].blockRow * blockRows, mine[i].column);
            ++i;
            ++j;
        }
    }
    return unshared;
}

CellAddress SheetCells::keyAt(size_t entry, int slot) const
{
    const Entry& e = d->entries[entry];
    return CellAddress::unclamped(e.blockRow * blockRows + slot, e.column);
}

Cell& SheetCells::mutableCellAt(size_t entry, int slot)
{
    // Non-const access detaches the index and then the block, each only when shared.
    return d->entries[entry].block->cells[size_t(slot)];
}

void SheetCells::advance(size_t& entry, int& slot) const
{
    const std::vector<Entry>& entries = d->entries;
    // From slot 511 this asks for 512, which nextPresent answers with rowCount, and the step goes
    // on to the next block. The position must not be the end, since the entry is read unchecked.
    slot = entries[entry].block->nextPresent(slot + 1);
    if (slot == SheetCellBlock::rowCount) {
        ++entry;
        slot = 0;
        settle(entry, slot);
    }
}

void SheetCells::settle(size_t& entry, int& slot) const
{
    const std::vector<Entry>& entries = d->entries;
    // No block is empty, so the search from 0 finds a cell. Past the last entry the slot must be
    // 0, as in end(), or loops would not stop there.
    slot = entry < entries.size() ? entries[entry].block->nextPresent(0) : 0;
}

QList<std::pair<qint64, const Cell*>> SheetCells::rowCells(qint64 row) const
{
    QList<std::pair<qint64, const Cell*>> cells;
    const qint64 blockRow = blockRowOf(row);
    const int slot = slotOf(row);
    const std::vector<Entry>& entries = d->entries;
    // The smallest possible column makes the search land on the first entry of this block row; the
    // entries after it follow in column order.
    for (size_t entry = lowerBound(blockRow, std::numeric_limits<qint64>::min());
         entry < entries.size() && entries[entry].blockRow == blockRow; ++entry) {
        if (entries[entry].block->has(slot))
            cells.append({ entries[entry].column, &cellAt(entry, slot) });
    }
    return cells;
}

const Cell* SheetCells::cell(const CellAddress& address) const
{
    const auto [entry, slot] = locate(address);
    return entry < d->entries.size() ? &cellAt(entry, slot) : nullptr;
}

Cell SheetCells::value(const CellAddress& address) const
{
    const Cell* found = cell(address);
    return found ? *found : Cell();
}

Cell SheetCells::value(const CellAddress& address, const Cell& fallback) const
{
    const Cell* found = cell(address);
    return found ? *found : fallback;
}

QList<CellAddress> SheetCells::keys() const
{
    QList<CellAddress> keys;
    keys.reserve(size());
    for (auto it = cbegin(); it != cend(); ++it)
        keys.append(it.key());
    return keys;
}

// Walks in the same order as keys(), so equal positions in the two lists belong together.
QList<Cell> SheetCells::values() const
{
    QList<Cell> values;
    values.reserve(size());
    for (const Cell& cell : *this)
        values.append(cell);
    return values;
}

SheetCells::const_iterator SheetCells::find(const CellAddress& address) const
{
    const auto [entry, slot] = locate(address);
    return const_iterator(this, entry, slot);
}

SheetCells::iterator SheetCells::find(const CellAddress& address)
{
    // The const lookup leaves shared data shared; a copy is made only when the iterator's value()
    // is used.
    const auto [entry, slot] = std::as_const(*this).locate(address);
    return iterator(this, entry, slot);
}

SheetCells::const_iterator SheetCells::cbegin() const
{
    size_t entry = 0;
    int slot = 0;
    settle(entry, slot);
    return const_iterator(this, entry, slot);
}

SheetCells::iterator SheetCells::begin()
{
    const const_iterator first = std::as_const(*this).cbegin();
    return iterator(this, first.entry, first.slot);
}

std::pair<size_t, int> SheetCells::slotFor(const CellAddress& address)
{
    const qint64 blockRow = blockRowOf(address.row);
    const int slot = slotOf(address.row);
    const size_t entry = std::as_const(*this).lowerBound(blockRow, address.column);
    // Detaching may copy the index, but the copy has the same order, so the position found above
    // still holds.
    Index& index = *d;
    if (entry == index.entries.size() || index.entries[entry].blockRow != blockRow
        || index.entries[entry].column != address.column)
        index.entries.insert(index.entries.begin() + qsizetype(entry),
            Entry { blockRow, address.column, QSharedDataPointer<SheetCellBlock>(new SheetCellBlock) });
    // Taken after the insertion, which can move the entries. The block is detached even if the
    // slot is already occupied, because the callers go on to write to it.
    SheetCellBlock& block = *index.entries[entry].block;
    if (!block.has(slot)) {
        block.mark(slot);
        ++block.count;
        ++index.size;
    }
    return { entry, slot };
}

SheetCells::iterator SheetCells::insert(const CellAddress& address, Cell cell)
{
    const auto [entry, slot] = slotFor(address);
    mutableCellAt(entry, slot) = std::move(cell);
    return iterator(this, entry, slot);
}

// A newly marked slot already holds an empty cell: blocks start with default cells and removeAt
// resets the ones it frees.
Cell& SheetCells::operator[](const CellAddress& address)
{
    const auto [entry, slot] = slotFor(address);
    return mutableCellAt(entry, slot);
}

void SheetCells::removeAt(size_t entry, int slot)
{
    Index& index = *d;
    SheetCellBlock& block = *index.entries[entry].block;
    block.unmark(slot);
    block.cells[size_t(slot)] = Cell();
    --index.size;
    // An empty block goes at once, so equal contents always have the same blocks.
    if (--block.count == 0)
        index.entries.erase(index.entries.begin() + qsizetype(entry));
}

bool SheetCells::remove(const CellAddress& address)
{
    const auto [entry, slot] = locate(address);
    // constData() reads without detaching, so removing an absent address copies nothing.
    if (entry == d.constData()->entries.size())
        return false;
    removeAt(entry, slot);
    return true;
}

Cell SheetCells::take(const CellAddress& address)
{
    const auto [entry, slot] = locate(address);
    if (entry == d.constData()->entries.size())
        return Cell();
    // The cell has to be moved out first, because removeAt overwrites the slot.
    Cell taken = std::move(mutableCellAt(entry, slot));
    removeAt(entry, slot);
    return taken;
}

SheetCells::iterator SheetCells::erase(const_iterator position)
{
    size_t entry = position.entry;
    int slot = position.slot;
    const size_t blocksBefore = d.constData()->entries.size();
    removeAt(entry, slot);
    // If the block went with its last cell, the next block now stands at the same position, so its
    // first cell comes next. Otherwise the search goes on after the freed slot. removeIf relies on
    // this to skip no cell.
    if (d.constData()->entries.size() < blocksBefore)
        settle(entry, slot);
    else
        advance(entry, slot);
    return iterator(this, entry, slot);
}

// Copies that share the old index keep their cells.
void SheetCells::clear() { d = new Index; }

SheetCells SheetCells::takeColumn(qint64 column)
{
    SheetCells taken;
    // Detaches the index only. The blocks are read through constData() below, since plain access
    // would copy each shared one.
    Index& index = *d;
    std::vector<Entry> kept;
    kept.reserve(index.entries.size());
    for (Entry& entry : index.entries) {
        if (entry.column == column) {
            taken.d->size += entry.block.constData()->count;
            index.size -= entry.block.constData()->count;
            taken.d->entries.push_back(std::move(entry));
            continue;
        }
        // Taking column 3 leaves column 2 alone and turns 4 into 3, which cannot clash because the
        // old 3 is left out of kept.
        if (entry.column > column)
            --entry.column;
        kept.push_back(std::move(entry));
    }
    // Within a block row the columns keep their order, so both lists stay sorted.
    index.entries = std::move(kept);
    return taken;
}

void SheetCells::insertColumn(qint64 column, const SheetCells& content)
{
    Index& index = *d;
    for (Entry& entry : index.entries) {
        // Opening column 3 turns 3 into 4, so no remaining entry has the key of one added below.
        if (entry.column >= column)
            ++entry.column;
    }
    for (const Entry& entry : content.d->entries) {
        if (entry.column != column)
            continue;
        index.entries.push_back(entry);
        index.size += entry.block.constData()->count;
    }
    // The added entries stand at the end, out of order, while lowerBound needs a sorted list. No
    // two keys are equal, so the order is fully determined.
    std::sort(index.entries.begin(), index.entries.end(), [](const Entry& a, const Entry& b) {
        return a.blockRow < b.blockRow || (a.blockRow == b.blockRow && a.column < b.column);
    });
}

bool operator==(const SheetCells& a, const SheetCells& b)
{
    if (a.d == b.d)
        return true;
    const std::vector<SheetCells::Entry>& left = a.d->entries;
    const std::vector<SheetCells::Entry>& right = b.d->entries;
    if (a.d->size != b.d->size || left.size() != right.size())
        return false;
    // Equal contents have the same blocks in the same order, so comparing entries pairwise is
    // enough.
    for (size_t i = 0; i < left.size(); ++i) {
        const SheetCells::Entry& x = left[i];
        const SheetCells::Entry& y = right[i];
        if (x.blockRow != y.blockRow || x.column != y.column)
            return false;
        if (x.block == y.block)
            continue;
        if (x.block->present != y.block->present)
            return false;
        // The bitmaps are equal here, so the occupied slots of one block serve for both.
        for (int slot = x.block->nextPresent(0); slot < SheetCellBlock::rowCount;
             slot = x.block->nextPresent(slot + 1)) {
            if (x.block->cells[size_t(slot)] != y.block->cells[size_t(slot)])
                return false;
        }
    }
    return true;
}

} // namespace zavovoz
