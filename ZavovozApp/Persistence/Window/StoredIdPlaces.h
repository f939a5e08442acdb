#pragma once
// Places of record ids given as StoredIdBits, in an open table: one slot read a lookup, where
// a hash of the ids' texts compares text after text. Built once, then read; the thread that
// owns it.

#include "Persistence/Window/StoredIdBits.h"

#include <QtGlobal>
#include <optional>
#include <vector>

namespace zavovoz {

class StoredIdPlaces {
public:
    // Room for `count` ids.
    explicit StoredIdPlaces(size_t count);

    // The first place given for an id holds.
    void insert(const StoredIdBits& id, qsizetype place);
    std::optional<qsizetype> find(const StoredIdBits& id) const;

private:
    struct Slot {
        StoredIdBits id;
        qsizetype place = -1; // -1: empty
    };
    size_t slotOf(const StoredIdBits& id) const;

    std::vector<Slot> m_slots;
    int m_shift = 60;
};

} // namespace zavovoz
