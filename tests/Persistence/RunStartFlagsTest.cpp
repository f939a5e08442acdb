// The run-start flags of a column's order: after any mix of flags taken out and put in, at the
// ends, inside and across the 64-bit words, they read as a plain list of flags would.

#include "Persistence/Window/RunStartFlags.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zavovoz;

namespace {

void expectSame(const RunStartFlags& flags, const std::vector<bool>& expected, int step)
{
    ASSERT_EQ(flags.size(), expected.size()) << "after step " << step;
    for (std::size_t position = 0; position < expected.size(); ++position)
        ASSERT_EQ(flags.at(position), bool(expected[position])) << "position " << position << " after step " << step;
}

} // namespace

TEST(RunStartFlags, InsertsAndErasesAnywhereAsAPlainListWould)
{
    std::mt19937 random(85);
    RunStartFlags flags;
    std::vector<bool> expected;
    for (std::size_t position = 0; position < 130; ++position) {
        const bool flag = random() % 3 == 0;
        flags.pushBack(flag);
        expected.push_back(flag);
    }
    expectSame(flags, expected, 0);
    // Places at the ends and beside every word boundary come up often.
    const auto place = [&](std::size_t size) -> std::size_t {
        switch (random() % 5) {
        case 0:
            return 0;
        case 1:
            return size;
        case 2:
            return std::min<std::size_t>(size, 64 * (random() % 3) + (random() % 3) - (random() % 2));
        default:
            return size == 0 ? 0 : random() % (size + 1);
        }
    };
    for (int step = 1; step <= 4000; ++step) {
        const bool grows = expected.size() < 20 || (expected.size() < 400 && random() % 2 == 0);
        if (grows) {
            const std::size_t at = place(expected.size());
            const bool flag = random() % 2 == 0;
            flags.insert(at, flag);
            expected.insert(expected.begin() + std::ptrdiff_t(at), flag);
        } else {
            const std::size_t at = std::min(place(expected.size()), expected.size() - 1);
            flags.erase(at);
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        }
        if (random() % 7 == 0 && !expected.empty()) {
            const std::size_t at = random() % expected.size();
            const bool flag = !expected[at];
            flags.set(at, flag);
            expected[at] = flag;
        }
        expectSame(flags, expected, step);
    }
    // Taken out to the last and filled again.
    while (!expected.empty()) {
        flags.erase(0);
        expected.erase(expected.begin());
    }
    expectSame(flags, expected, -1);
    for (int flag = 0; flag < 70; ++flag) {
        flags.insert(0, flag % 2 == 0);
        expected.insert(expected.begin(), flag % 2 == 0);
    }
    expectSame(flags, expected, -2);
}
