/*
 * Times outermost events in notify and passes each duration to noteBlock, which keeps the longest
 * and, with a probe set, names the stages around it. timeCall feeds noteBlock too but adds nothing
 * to busyNanoseconds. runUntil turns the event loop between checks of its condition.
 */
#include "BenchSupport/MainThreadTimingApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace zavovoz {

bool MainThreadTimingApplication::notify(QObject* receiver, QEvent* event)
{
    // An event sent from inside a handler is already within the outer event's time; timing it
    // again would count it twice.
    if (m_nested || QThread::currentThread() != thread())
        return QCoreApplication::notify(receiver, event);
    m_nested = true;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QCoreApplication::notify(receiver, event);
    const qint64 spent = timer.nsecsElapsed();
    m_nested = false;
    busyNanoseconds += spent;
    noteBlock(spent);
    return handled;
}

void MainThreadTimingApplication::setPhaseProbe(std::function<std::string()> probe)
{
    m_phaseProbe = std::move(probe);
    m_phase = m_phaseProbe ? m_phaseProbe() : std::string();
}

void MainThreadTimingApplication::noteBlock(qint64 spent)
{
    if (!m_phaseProbe) {
        longestNanoseconds = std::max(longestNanoseconds, spent);
        return;
    }
    // Asked after every block, so that the longest one is named by the stages it ran between.
    std::string after = m_phaseProbe();
    if (spent > longestNanoseconds) {
        longestNanoseconds = spent;
        // With "read" before the block and "build" after it the name is "read -> build"; with no
        // change it is just "read".
        longestPhase = after == m_phase ? after : m_phase + " -> " + after;
    }
    m_phase = std::move(after);
}

MainThreadTimingApplication* MainThreadTimingApplication::instance()
{
    return dynamic_cast<MainThreadTimingApplication*>(QCoreApplication::instance());
}

qint64 MainThreadTimingApplication::nowNanoseconds()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

bool MainThreadTimingApplication::runUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 600000)
            return false;
        // The timer ends each loop after about a millisecond, so the condition and the limit are
        // checked even when no other event arrives.
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int MainThreadTimingApplication::runSelectedBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zavovoz
