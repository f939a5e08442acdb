#pragma once
// One flag a position of a column's order: whether a run of equal keys starts there. A bit
// each, kept in 64-bit words, so that taking a record out of a large order or putting one in
// moves the flags after it a word at a time. A value; the thread that holds it.

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace zavovoz {

class RunStartFlags {
public:
    std::size_t size() const { return m_size; }
    void reserve(std::size_t flags) { m_words.reserve(wordsFor(flags)); }
    void pushBack(bool flag);
    bool at(std::size_t position) const { return (m_words[position / 64] >> (position % 64)) & 1U; }
    void set(std::size_t position, bool flag);
    // The flags from `position` on move one place up, and the flag at `position` is `flag`.
    void insert(std::size_t position, bool flag);
    // The flag at `position` goes; the ones after it move one place down.
    void erase(std::size_t position);

private:
    static std::size_t wordsFor(std::size_t flags) { return (flags + 63) / 64; }

    // The bits past `m_size` are zero.
    std::vector<quint64> m_words;
    std::size_t m_size = 0;
};

} // namespace zavovoz
