#pragma once
// Waits for the work already queued on the main thread's event loop (zero-time timers, queued
// calls, posted events) to have run, instead of sleeping for a guessed time: a zero-time timer
// queued now runs after all of it. True unless the generous limit passed first. Main thread.

#include <QObject>
#include <QTest>
#include <QTimer>

namespace zavovoz::testing {

inline bool runQueuedWork(int limitMilliseconds = 5000)
{
    bool reached = false;
    const QObject scope; // a timer still waiting when the limit passes goes with it
    QTimer::singleShot(0, &scope, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, limitMilliseconds);
}

} // namespace zavovoz::testing
