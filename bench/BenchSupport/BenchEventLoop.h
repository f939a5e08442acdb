#pragma once
// The benchmarks' wait for work that ends on the event loop. Main thread.

#include <chrono>
#include <functional>

namespace zavovoz {

class BenchEventLoop {
public:
    // Runs the event loop as the application's does, asleep until an event comes (a timer
    // wakes it at least every `wake`), so that the waiting never takes a core from the work
    // it waits for, until `condition` holds; `afterTurn`, when given, runs after each turn (a
    // repaint). False once `limit` has passed.
    static bool runUntil(const std::function<bool()>& condition,
        std::chrono::milliseconds limit = std::chrono::minutes(10),
        std::chrono::milliseconds wake = std::chrono::milliseconds(5), const std::function<void()>& afterTurn = {});
};

} // namespace zavovoz
