#pragma once
// A set for the many small sets of a dependency graph: the elements in a list (insertion
// order, swap-removal) held in place up to Inline elements and, only once it grows past a
// few elements, a position index. A set of one or two elements costs no allocation and no
// hash table's buckets, which keeps a graph of a large table fast to build and to a fraction
// of the memory. A value; copy freely, any thread.

#include <QHash>
#include <QList>
#include <QSet>
#include <QVarLengthArray>

#include <initializer_list>
#include <utility>

namespace zavovoz {

template <typename T, qsizetype Inline = 2> class CompactSet {
public:
    CompactSet() = default;
    CompactSet(const CompactSet&) = default;
    CompactSet(CompactSet&&) noexcept = default;
    CompactSet& operator=(const CompactSet&) = default;
    // Qt 6.4's QVarLengthArray move assignment loses a heap buffer that the target holds; a
    // swap hands each buffer to an owner that frees it.
    CompactSet& operator=(CompactSet&& other) noexcept
    {
        std::swap(m_values, other.m_values);
        m_index.swap(other.m_index);
        return *this;
    }
    CompactSet(std::initializer_list<T> values)
    {
        for (const T& value : values)
            insert(value);
    }

    bool contains(const T& value) const
    {
        if (!m_index.isEmpty())
            return m_index.contains(value);
        return m_values.contains(value);
    }
    // True when the value was not there yet.
    bool insert(const T& value)
    {
        if (contains(value))
            return false;
        m_values.append(value);
        if (!m_index.isEmpty()) {
            m_index.insert(value, m_values.size() - 1);
        } else if (m_values.size() > indexThreshold) {
            for (qsizetype i = 0; i < m_values.size(); ++i)
                m_index.insert(m_values[i], i);
        }
        return true;
    }
    // True when the value was there.
    bool remove(const T& value)
    {
        qsizetype position = -1;
        if (!m_index.isEmpty()) {
            const auto found = m_index.constFind(value);
            if (found == m_index.constEnd())
                return false;
            position = found.value();
            m_index.remove(value);
        } else {
            position = m_values.indexOf(value);
            if (position < 0)
                return false;
        }
        const qsizetype last = m_values.size() - 1;
        if (position != last) {
            m_values[position] = m_values[last];
            if (!m_index.isEmpty())
                m_index[m_values[position]] = position;
        }
        m_values.removeLast();
        return true;
    }

    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    auto begin() const { return m_values.cbegin(); }
    auto end() const { return m_values.cend(); }
    QSet<T> toSet() const { return QSet<T>(m_values.cbegin(), m_values.cend()); }

    // Equal as sets: the order of the elements does not count.
    friend bool operator==(const CompactSet& left, const CompactSet& right)
    {
        if (left.size() != right.size())
            return false;
        for (const T& value : left.m_values) {
            if (!right.contains(value))
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype indexThreshold = 16;

    QVarLengthArray<T, Inline> m_values;
    QHash<T, qsizetype> m_index;
};

} // namespace zavovoz
