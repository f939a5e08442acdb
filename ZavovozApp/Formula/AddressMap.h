#pragma once
// A map from cell addresses to values for the large indexes of a dependency graph: the
// entries in one dense list (swap-removal, so their order is not kept) and an open-addressing
// table of positions into it. A table of a few hundred thousand formulas is then two
// allocations instead of a hash node's span storage for each few dozen entries, and a copy
// shares both until one side changes. A value; copy freely, one thread changes a copy.

#include "Model/CellAddress.h"

#include <QList>

#include <iterator>
#include <utility>

namespace zavovoz {

template <typename V> class AddressMap {
public:
    using Entry = std::pair<CellAddress, V>;

    // Walks the entries in no particular order, as QHash's iterator does: key(), value(), and
    // the value when dereferenced.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qsizetype;
        using value_type = V;
        using pointer = const V*;
        using reference = const V&;

        const_iterator() = default;
        const CellAddress& key() const { return m_at->first; }
        const V& value() const { return m_at->second; }
        const V& operator*() const { return m_at->second; }
        const V* operator->() const { return &m_at->second; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class AddressMap;
        explicit const_iterator(typename QList<Entry>::const_iterator at)
            : m_at(at)
        {
        }
        typename QList<Entry>::const_iterator m_at {};
    };

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator constFind(const CellAddress& key) const
    {
        const qsizetype slot = slotOf(key);
        return slot < 0 ? end() : const_iterator(m_entries.cbegin() + m_slots.at(slot));
    }

    void reserve(qsizetype count)
    {
        m_entries.reserve(count);
        if (slotCountFor(count) > m_slots.size())
            rehash(slotCountFor(count));
    }

    // Null when the address holds nothing; valid until the map next changes.
    const V* find(const CellAddress& key) const
    {
        const qsizetype slot = slotOf(key);
        return slot < 0 ? nullptr : &m_entries.at(m_slots.at(slot)).second;
    }
    V* find(const CellAddress& key)
    {
        const qsizetype slot = slotOf(key);
        return slot < 0 ? nullptr : &m_entries[m_slots.at(slot)].second;
    }
    bool contains(const CellAddress& key) const { return slotOf(key) >= 0; }
    V value(const CellAddress& key) const
    {
        const V* found = find(key);
        return found ? *found : V();
    }
    // The value at the address, inserted empty when there was none.
    V& operator[](const CellAddress& key)
    {
        if (V* found = find(key))
            return *found;
        return add(key, V());
    }
    void insert(const CellAddress& key, V value)
    {
        if (V* found = find(key))
            *found = std::move(value);
        else
            add(key, std::move(value));
    }
    // True when the address held a value.
    bool remove(const CellAddress& key)
    {
        qsizetype slot = slotOf(key);
        if (slot < 0)
            return false;
        const qsizetype position = m_slots.at(slot);
        clearSlot(slot);
        const qsizetype last = m_entries.size() - 1;
        if (position != last) {
            m_entries[position] = std::move(m_entries[last]);
            m_slots[slotHolding(m_entries.at(position).first, last)] = qint32(position);
        }
        m_entries.removeLast();
        return true;
    }

    // Equal as maps: the order of the entries does not count.
    friend bool operator==(const AddressMap& left, const AddressMap& right)
    {
        if (left.size() != right.size())
            return false;
        for (const Entry& entry : left.m_entries) {
            const V* other = right.find(entry.first);
            if (!other || !(*other == entry.second))
                return false;
        }
        return true;
    }

private:
    static constexpr qint32 empty = -1;

    // At most half full, so that probes stay short.
    static qsizetype slotCountFor(qsizetype count)
    {
        qsizetype slotCount = 16;
        while (slotCount < count * 2)
            slotCount *= 2;
        return slotCount;
    }
    static size_t hashOf(const CellAddress& key)
    {
        quint64 h = quint64(key.row) * 0x9E3779B97F4A7C15ULL ^ quint64(key.column) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        return size_t(h ^ (h >> 32));
    }
    qsizetype mask() const { return m_slots.size() - 1; }

    qsizetype slotOf(const CellAddress& key) const
    {
        if (m_slots.isEmpty())
            return -1;
        for (qsizetype slot = qsizetype(hashOf(key)) & mask();; slot = (slot + 1) & mask()) {
            const qint32 position = m_slots.at(slot);
            if (position == empty)
                return -1;
            if (m_entries.at(position).first == key)
                return slot;
        }
    }
    qsizetype slotHolding(const CellAddress& key, qsizetype position) const
    {
        qsizetype slot = qsizetype(hashOf(key)) & mask();
        while (m_slots.at(slot) != position)
            slot = (slot + 1) & mask();
        return slot;
    }
    // Backward-shift deletion: later entries of the probe run move up, so no run is broken.
    void clearSlot(qsizetype hole)
    {
        for (qsizetype next = (hole + 1) & mask(); m_slots.at(next) != empty; next = (next + 1) & mask()) {
            const qsizetype home = qsizetype(hashOf(m_entries.at(m_slots.at(next)).first)) & mask();
            const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (movable) {
                m_slots[hole] = m_slots.at(next);
                hole = next;
            }
        }
        m_slots[hole] = empty;
    }
    V& add(const CellAddress& key, V value)
    {
        // slotCountFor(size + 1) > slot count, without the search for the power of two.
        if (m_slots.isEmpty() || (m_entries.size() + 1) * 2 > m_slots.size())
            rehash(slotCountFor(m_entries.size() + 1));
        m_entries.emplaceBack(key, std::move(value));
        place(m_entries.size() - 1);
        return m_entries.last().second;
    }
    void place(qsizetype position)
    {
        qsizetype slot = qsizetype(hashOf(m_entries.at(position).first)) & mask();
        while (m_slots.at(slot) != empty)
            slot = (slot + 1) & mask();
        m_slots[slot] = qint32(position);
    }
    void rehash(qsizetype slotCount)
    {
        m_slots = QList<qint32>(slotCount, empty);
        for (qsizetype position = 0; position < m_entries.size(); ++position)
            place(position);
    }

    QList<Entry> m_entries;
    QList<qint32> m_slots; // positions into m_entries; a power of two long, or none
};

} // namespace zavovoz
