/*
 * Turns the Qt event loop until a condition holds or the time limit runs out, testing the
 * condition before the deadline on each turn.
 */
#include "BenchSupport/BenchEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace zavovoz {

bool BenchEventLoop::runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
    std::chrono::milliseconds wake, const std::function<void()>& afterTurn)
{
    QDeadlineTimer deadline(limit);
    QTimer waking;
    // Without this timer, WaitForMoreEvents could sleep past the deadline when no event arrives.
    waking.start(wake);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (afterTurn)
            afterTurn();
    }
    return true;
}

} // namespace zavovoz
