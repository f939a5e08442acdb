#include "Persistence/Window/StoredIdPlaces.h"

namespace zavovoz {

StoredIdPlaces::StoredIdPlaces(size_t count)
{
    // At most half full, so that a lookup seldom reads past its slot.
    int bits = 4;
    while ((size_t(1) << bits) < count * 2)
        ++bits;
    m_shift = 64 - bits;
    m_slots.resize(size_t(1) << bits);
}

size_t StoredIdPlaces::slotOf(const StoredIdBits& id) const
{
    // The ids of one table share their leading bits (their creation time): both words are
    // mixed, and the top bits of the product chosen.
    return size_t(((id.high ^ (id.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL) >> m_shift);
}

void StoredIdPlaces::insert(const StoredIdBits& id, qsizetype place)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = slotOf(id);
    while (m_slots[slot].place >= 0) {
        if (m_slots[slot].id == id)
            return;
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = Slot { id, place };
}

std::optional<qsizetype> StoredIdPlaces::find(const StoredIdBits& id) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = slotOf(id); m_slots[slot].place >= 0; slot = (slot + 1) & mask)
        if (m_slots[slot].id == id)
            return m_slots[slot].place;
    return std::nullopt;
}

} // namespace zavovoz
