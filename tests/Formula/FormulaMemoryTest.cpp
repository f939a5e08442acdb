// Recalculation keeps no memory of the formulas it has passed: the column shapes of the parsed
// trees and the dependency sets hand their buffers on when they are replaced. The heap is read
// from the allocator; under the sanitizer build LeakSanitizer checks the same runs.
#include "Formula/AddressMap.h"
#include "Formula/CompactSet.h"
#include "Formula/FormulaTrees.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace zavovoz {
namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Runs the work once to settle caches and pools, then again, and returns how much more of the
// heap is in use after the second run than before it.
template <typename Work> qint64 heapGrowthOfSecondRun(Work work)
{
    work();
    const qint64 before = heapInUse();
    work();
    return heapInUse() - before;
}

// A leak of the buffers shows as megabytes; what settles inside the allocator stays far below.
constexpr qint64 allowedGrowth = 256 * 1024;

TEST(FormulaMemory, FormulasWhoseShapeChangesDownAColumnKeepNoMemory)
{
    FormulaTrees trees;
    qint64 row = 0;
    const auto work = [&] {
        // Neighbours of two shapes with five references each: every formula is a new parse
        // that replaces its column's remembered shape, row numbers and all.
        for (int i = 0; i < 20'000; ++i) {
            ++row;
            const QString r = QString::number(row);
            const QString text = row % 2 ? QStringLiteral("=A%1+B%1+C%1+D%1+E%1").arg(r)
                                         : QStringLiteral("=A%1*B%1+C%1+D%1+E%1").arg(r);
            const FormulaTrees::Entry entry = trees.parseAt(CellAddress(row, 6), text);
            ASSERT_TRUE(entry.tree);
        }
    };
    EXPECT_LT(heapGrowthOfSecondRun(work), allowedGrowth);
}

TEST(FormulaMemory, DependencySetsReplacedOrRemovedKeepNoMemory)
{
    // Sets past their inline size, as a cell read by many formulas has: replaced by assignment
    // and shuffled by the map's swap-removal.
    const auto readers = [](qint64 seed) {
        CompactSet<CellAddress> set;
        for (qint64 i = 0; i < 6; ++i)
            set.insert(CellAddress(seed + i, 2));
        return set;
    };
    AddressMap<CompactSet<CellAddress>> map;
    const auto work = [&] {
        for (qint64 round = 0; round < 20; ++round) {
            for (qint64 cell = 1; cell <= 1'000; ++cell)
                map.insert(CellAddress(cell, 1), readers(cell + round));
            for (qint64 cell = 1; cell <= 1'000; ++cell)
                map.insert(CellAddress(cell, 1), readers(cell + round + 1));
            for (qint64 cell = 1; cell <= 1'000; cell += 2)
                map.remove(CellAddress(cell, 1));
            for (qint64 cell = 2; cell <= 1'000; cell += 2)
                map.remove(CellAddress(cell, 1));
        }
    };
    EXPECT_LT(heapGrowthOfSecondRun(work), allowedGrowth);
    EXPECT_TRUE(map.isEmpty());
}

} // namespace
} // namespace zavovoz
