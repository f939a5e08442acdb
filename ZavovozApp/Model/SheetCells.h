#pragma once
// The non-empty cells of a table by address, kept in blocks of rows per column. A copy shares
// every block; changing a cell copies only its block (and the small block index). The
// interface follows QHash where the code uses it; iteration visits each cell once, in an
// order that is stable for equal contents but is not row-major (sort where order matters).
// A value; copies may be used on different threads, one object is not changed from two at once.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SheetCellBlock.h"

#include <QHash>
#include <QList>
#include <QSharedDataPointer>
#include <QtGlobal>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace zavovoz {

class SheetCells {
    struct Entry {
        qint64 blockRow = 0;
        qint64 column = 0;
        QSharedDataPointer<SheetCellBlock> block;
    };
    struct Index : QSharedData {
        std::vector<Entry> entries; // sorted by (blockRow, column); no empty block
        qsizetype size = 0;
    };

public:
    using key_type = CellAddress;
    using mapped_type = Cell;
    using size_type = qsizetype;
    class iterator;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = const Cell*;
        using reference = const Cell&;

        const_iterator() = default;
        CellAddress key() const { return owner->keyAt(entry, slot); }
        const Cell& value() const { return owner->cellAt(entry, slot); }
        const Cell& operator*() const { return value(); }
        const Cell* operator->() const { return &value(); }
        const_iterator& operator++()
        {
            owner->advance(entry, slot);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.entry == b.entry && a.slot == b.slot;
        }

    private:
        friend class SheetCells;
        const_iterator(const SheetCells* owner, size_t entry, int slot)
            : owner(owner)
            , entry(entry)
            , slot(slot)
        {
        }
        const SheetCells* owner = nullptr;
        size_t entry = 0;
        int slot = 0;
    };

    // value() detaches the cell's block on first write access, as QHash's iterator would.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = Cell*;
        using reference = Cell&;

        iterator() = default;
        CellAddress key() const { return owner->keyAt(entry, slot); }
        Cell& value() const { return owner->mutableCellAt(entry, slot); }
        Cell& operator*() const { return value(); }
        Cell* operator->() const { return &value(); }
        iterator& operator++()
        {
            owner->advance(entry, slot);
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        operator const_iterator() const { return const_iterator(owner, entry, slot); }
        friend bool operator==(const iterator& a, const iterator& b) { return a.entry == b.entry && a.slot == b.slot; }

    private:
        friend class SheetCells;
        iterator(SheetCells* owner, size_t entry, int slot)
            : owner(owner)
            , entry(entry)
            , slot(slot)
        {
        }
        SheetCells* owner = nullptr;
        size_t entry = 0;
        int slot = 0;
    };

    SheetCells();
    // Conversions from the hash that file readers build.
    SheetCells(const QHash<CellAddress, Cell>& cells); // NOLINT(google-explicit-constructor)
    SheetCells(std::initializer_list<std::pair<CellAddress, Cell>> cells);

    qsizetype size() const { return d->size; }
    qsizetype count() const { return d->size; }
    bool isEmpty() const { return d->size == 0; }
    bool empty() const { return d->size == 0; }
    bool contains(const CellAddress& address) const { return cell(address) != nullptr; }
    // The cell at the address; null without one. Valid until this object changes.
    const Cell* cell(const CellAddress& address) const;
    Cell value(const CellAddress& address) const;
    Cell value(const CellAddress& address, const Cell& fallback) const;
    QList<CellAddress> keys() const;
    // The cells of one row by column, in column order, without a pass over the other rows.
    QList<std::pair<qint64, const Cell*>> rowCells(qint64 row) const;
    QList<Cell> values() const;

    const_iterator find(const CellAddress& address) const;
    const_iterator constFind(const CellAddress& address) const { return find(address); }
    iterator find(const CellAddress& address);
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const;

    // The first row and column of each block of rows that this and `other` do not share: held
    // by one of them only, or by both as different copies. A block that a copy still shares is
    // passed over without a look at its cells; the list is in (row, column) order.
    std::vector<std::pair<qint64, qint64>> unsharedBlocks(const SheetCells& other) const;
    const_iterator cend() const { return const_iterator(this, d->entries.size(), 0); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    iterator begin();
    iterator end() { return iterator(this, d.constData()->entries.size(), 0); }

    // Inserting in row order of each column appends to its last block.
    iterator insert(const CellAddress& address, Cell cell);
    // Inserts an empty cell when there is none.
    Cell& operator[](const CellAddress& address);
    bool remove(const CellAddress& address);
    Cell take(const CellAddress& address);
    iterator erase(const_iterator position);
    template <typename Predicate> qsizetype removeIf(Predicate predicate)
    {
        qsizetype removed = 0;
        for (iterator it = begin(); it != end();) {
            if (predicate(it)) {
                it = erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void clear();
    // Whole-column moves that re-key blocks instead of cells: the cost follows the number of
    // blocks, and the moved blocks stay shared with every copy.
    // Removes the cells of `column`, moves every later column one to the left and returns the
    // removed cells at their old addresses.
    SheetCells takeColumn(qint64 column);
    // Moves `column` and every later column one to the right, then puts the cells of `column`
    // held by `content` (others are ignored) into the opened column.
    void insertColumn(qint64 column, const SheetCells& content);
    // Nothing to reserve: blocks are allocated as rows arrive. Kept for the QHash interface.
    void reserve(qsizetype) { }
    void swap(SheetCells& other) noexcept { d.swap(other.d); }

    friend bool operator==(const SheetCells& a, const SheetCells& b);

private:
    static qint64 blockRowOf(qint64 row);
    static int slotOf(qint64 row);
    // The position of the entry for the block, or where it would go.
    size_t lowerBound(qint64 blockRow, qint64 column) const;
    std::pair<size_t, int> locate(const CellAddress& address) const; // entry size() when absent
    CellAddress keyAt(size_t entry, int slot) const;
    const Cell& cellAt(size_t entry, int slot) const { return d->entries[entry].block->cells[size_t(slot)]; }
    Cell& mutableCellAt(size_t entry, int slot);
    void advance(size_t& entry, int& slot) const;
    // The entry's first occupied slot, or the end position past the last entry.
    void settle(size_t& entry, int& slot) const;
    std::pair<size_t, int> slotFor(const CellAddress& address);
    void removeAt(size_t entry, int slot);

    QSharedDataPointer<Index> d;
};

} // namespace zavovoz
