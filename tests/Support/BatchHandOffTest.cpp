// Batches filled on a thread of their own reach the user whole and in order through a set of
// two; a filler's failure reaches the user after the batches before it; a user that stops
// early frees a filler that waits for a batch.
#include "Support/BatchHandOff.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace zavovoz {
namespace {

using Batch = std::vector<int>;

// Fills `batches` batches of three numbers counting from 0, failing before batch `failAt`.
void fill(BatchHandOff<Batch>& handOff, int batches, int failAt = -1)
{
    try {
        for (int number = 0; number < batches; ++number) {
            if (number == failAt)
                throw std::runtime_error("filler failed");
            Batch* batch = handOff.takeFree();
            if (!batch)
                break;
            batch->assign({ 3 * number, 3 * number + 1, 3 * number + 2 });
            handOff.handOn(batch);
        }
        handOff.finish();
    } catch (...) {
        handOff.finish(std::current_exception());
    }
}

TEST(BatchHandOff, EveryBatchArrivesInOrderAndAFailureAfterTheOnesBeforeIt)
{
    struct Case {
        const char* name;
        int failAt;
        int delivered;
    };
    for (const Case& testCase : { Case { "whole", -1, 50 }, Case { "failing", 20, 20 } }) {
        SCOPED_TRACE(testCase.name);
        BatchHandOff<Batch> handOff(2);
        std::thread filler([&] { fill(handOff, 50, testCase.failAt); });
        std::vector<int> seen;
        bool failed = false;
        try {
            while (Batch* batch = handOff.takeReady()) {
                seen.insert(seen.end(), batch->begin(), batch->end());
                handOff.giveBack(batch);
            }
        } catch (const std::runtime_error&) {
            failed = true;
        }
        filler.join();
        EXPECT_EQ(failed, testCase.failAt >= 0);
        ASSERT_EQ(seen.size(), size_t(3 * testCase.delivered));
        for (size_t index = 0; index < seen.size(); ++index)
            EXPECT_EQ(seen[index], int(index));
    }
}

TEST(BatchHandOff, AStopFreesAFillerWaitingForABatch)
{
    BatchHandOff<Batch> handOff(2);
    std::thread filler([&] { fill(handOff, 1000); });
    // One batch taken and kept: the filler soon has no free batch and waits.
    Batch* kept = handOff.takeReady();
    ASSERT_NE(kept, nullptr);
    handOff.stop();
    filler.join();
    // What was handed on before the stop can still be taken; then nothing more comes.
    int more = 0;
    while (handOff.takeReady())
        ++more;
    EXPECT_LE(more, 1);
}

} // namespace
} // namespace zavovoz
