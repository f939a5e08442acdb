#pragma once
// The application of the benchmarks that time the main thread: it adds up how long the
// main thread spends handling events, and the longest single event, so a benchmark can tell
// what the window would have waited for. Nested events count within their outer one. Main
// thread only.

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <string>

class QEvent;
class QObject;

namespace zavovoz {

class MainThreadTimingApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override;
    void reset()
    {
        busyNanoseconds = longestNanoseconds = 0;
        longestPhase.clear();
    }
    // Names the stage a road has reached, asked after every block, so that a benchmark can tell
    // which stages its longest block ran between (longestPhase); none leaves the name empty.
    void setPhaseProbe(std::function<std::string()> probe);
    // The benchmark process's application when it is this kind, else null.
    static MainThreadTimingApplication* instance();
    // The longest the main thread was held since the last reset, by one event or by `call`:
    // runs `call` on the main thread, outside any event, and times it as one more block.
    template <typename Call> qint64 timeCall(Call&& call)
    {
        const qint64 started = nowNanoseconds();
        call();
        const qint64 spent = nowNanoseconds() - started;
        noteBlock(spent);
        return spent;
    }

    qint64 busyNanoseconds = 0;
    qint64 longestNanoseconds = 0;
    // The stage before the longest block and, when it moved on, the stage after it.
    std::string longestPhase;

    // Runs the event loop until `done` holds; false after ten minutes without it.
    static bool runUntil(const std::function<bool()>& done);
    // Runs the benchmarks the command line selects; the process's exit status.
    static int runSelectedBenchmarks(int argc, char** argv);

private:
    static qint64 nowNanoseconds();
    void noteBlock(qint64 spent);
    bool m_nested = false;
    std::function<std::string()> m_phaseProbe;
    std::string m_phase; // the probe's answer after the last block
};

} // namespace zavovoz
