#include "Persistence/Window/RunStartFlags.h"

namespace zavovoz {

namespace {

quint64 bitAt(std::size_t bit) { return quint64(1) << bit; }
// The bits of a word below `bit`.
quint64 below(std::size_t bit) { return bitAt(bit) - 1; }

} // namespace

void RunStartFlags::pushBack(bool flag)
{
    if (m_size % 64 == 0)
        m_words.push_back(0);
    ++m_size;
    set(m_size - 1, flag);
}

void RunStartFlags::set(std::size_t position, bool flag)
{
    quint64& word = m_words[position / 64];
    if (flag)
        word |= bitAt(position % 64);
    else
        word &= ~bitAt(position % 64);
}

void RunStartFlags::insert(std::size_t position, bool flag)
{
    if (m_size % 64 == 0)
        m_words.push_back(0);
    const std::size_t first = position / 64;
    // From the top down, each word takes the top bit of the one below it.
    for (std::size_t word = m_words.size() - 1; word > first; --word)
        m_words[word] = (m_words[word] << 1) | (m_words[word - 1] >> 63);
    const quint64 kept = m_words[first] & below(position % 64);
    const quint64 moved = (m_words[first] & ~below(position % 64)) << 1;
    m_words[first] = kept | moved | (flag ? bitAt(position % 64) : 0);
    ++m_size;
}

void RunStartFlags::erase(std::size_t position)
{
    const std::size_t first = position / 64;
    const quint64 kept = m_words[first] & below(position % 64);
    const quint64 moved = (m_words[first] >> 1) & ~below(position % 64);
    m_words[first] = kept | moved;
    // Each word gives its lowest bit to the top of the one below it.
    for (std::size_t word = first + 1; word < m_words.size(); ++word) {
        m_words[word - 1] |= (m_words[word] & 1U) << 63;
        m_words[word] >>= 1;
    }
    --m_size;
    if (m_words.size() > wordsFor(m_size))
        m_words.pop_back();
}

} // namespace zavovoz
