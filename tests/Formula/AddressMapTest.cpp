// The flat address map of the dependency graph against QHash, over long runs of edits.
#include "Formula/AddressMap.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

namespace zavovoz {
namespace {

void expectSame(const AddressMap<int>& map, const QHash<CellAddress, int>& expected)
{
    ASSERT_EQ(map.size(), expected.size());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const int* found = map.find(it.key());
        ASSERT_NE(found, nullptr) << it.key().row << "," << it.key().column;
        EXPECT_EQ(*found, it.value());
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        EXPECT_EQ(expected.value(it.key(), -1), it.value());
}

// Addresses from a small square collide and wrap around the table often, so removals shift
// probe runs across the table's end as well as inside it.
TEST(AddressMap, MatchesAHashOverRandomInsertsAndRemovals)
{
    QRandomGenerator random(17);
    AddressMap<int> map;
    QHash<CellAddress, int> expected;
    for (int step = 0; step < 20'000; ++step) {
        const CellAddress address(random.bounded(1, 40), random.bounded(1, 40));
        const int value = int(random.bounded(1000));
        switch (random.bounded(3)) {
        case 0:
            map.insert(address, value);
            expected.insert(address, value);
            break;
        case 1:
            map[address] += value;
            expected[address] += value;
            break;
        default:
            EXPECT_EQ(map.remove(address), expected.remove(address));
            break;
        }
        if (step % 1000 == 0)
            expectSame(map, expected);
    }
    expectSame(map, expected);
    EXPECT_EQ(map.value(CellAddress(99, 99)), 0);
    EXPECT_FALSE(map.contains(CellAddress(99, 99)));
}

TEST(AddressMap, CopiesStayApartAndCompareAsMaps)
{
    AddressMap<int> map;
    map.reserve(1000);
    for (int row = 1; row <= 1000; ++row)
        map.insert(CellAddress(row, 2), row);
    const AddressMap<int> copy = map;
    for (int row = 1; row <= 1000; row += 2)
        map.remove(CellAddress(row, 2));
    map.insert(CellAddress(5000, 1), 1);
    EXPECT_EQ(copy.size(), 1000);
    EXPECT_EQ(*copy.find(CellAddress(1, 2)), 1);
    EXPECT_FALSE(copy.contains(CellAddress(5000, 1)));
    EXPECT_EQ(map.size(), 501);

    // The same entries added in another order are equal; another value is not.
    AddressMap<int> reordered;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        reordered.insert(it.key(), *it);
    EXPECT_EQ(map.constFind(CellAddress(4, 2)).value(), 4);
    EXPECT_EQ(map.constFind(CellAddress(3, 2)), map.constEnd());
    map.remove(CellAddress(2, 2));
    map.insert(CellAddress(2, 2), 2);
    EXPECT_TRUE(map == reordered);
    reordered.insert(CellAddress(2, 2), 3);
    EXPECT_FALSE(map == reordered);
}

} // namespace
} // namespace zavovoz
