#pragma once
// A fixed run of rows of one column of a table's cells, with a bitmap of the occupied rows.
// Shared between table copies and copied on write, so that one edit copies one block.
// A value; any thread.

#include "Model/Cell.h"

#include <QSharedData>
#include <QtGlobal>
#include <array>
#include <bit>

namespace zavovoz {

struct SheetCellBlock : QSharedData {
    static constexpr int rowCount = 512;
    static constexpr int wordCount = rowCount / 64;

    std::array<quint64, wordCount> present {};
    int count = 0;
    std::array<Cell, rowCount> cells;

    bool has(int slot) const { return (present[size_t(slot >> 6)] >> (slot & 63)) & 1U; }
    void mark(int slot) { present[size_t(slot >> 6)] |= quint64(1) << (slot & 63); }
    void unmark(int slot) { present[size_t(slot >> 6)] &= ~(quint64(1) << (slot & 63)); }
    // The first occupied slot at or after from, else rowCount.
    int nextPresent(int from) const
    {
        for (int word = from >> 6; word < wordCount && from < rowCount; ++word, from = word << 6) {
            const quint64 bits = present[size_t(word)] >> (from & 63);
            if (bits != 0)
                return from + std::countr_zero(bits);
        }
        return rowCount;
    }
};

} // namespace zavovoz
