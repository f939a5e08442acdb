#pragma once
// What the benchmarks share beside their table: the record counts a flat target is shown
// at (1,000,000 only when ZAVOVOZ_BENCH_MILLION=1 is set), wall-clock timing of one piece
// of work (and the thread's CPU time for it), the process's memory figures, and the ratio counters. Any thread.

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace zavovoz {

class BenchMeasures {
public:
    static bool millionRecordsEnabled();
    // 10,000 and 100,000 records, and 1,000,000 when enabled.
    static void flatSizes(benchmark::internal::Benchmark* benchmark);
    // 100,000 records, and 1,000,000 when enabled.
    static void largeSizes(benchmark::internal::Benchmark* benchmark);

    template <typename Work> static double secondsOf(Work&& work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e9;
    }

    // The CPU time the calling thread spends on the work: steadier than wall time on a busy
    // machine, for work that stays on one thread.
    template <typename Work> static double threadCpuSecondsOf(Work&& work)
    {
        const double before = threadCpuSeconds();
        work();
        return threadCpuSeconds() - before;
    }
    static double threadCpuSeconds();
    // The CPU time of every thread of the process so far, for work spread over threads.
    static double processCpuSeconds();
    // The part of it spent in the kernel (file writes, page reads), from getrusage.
    static double processSystemCpuSeconds();

    // Resident set now and its peak (VmRSS, VmHWM), in bytes; 0 when unreadable.
    static qint64 residentBytes();
    static qint64 peakResidentBytes();
    // Bytes the allocator has handed out and not had back (mallinfo2), after a trim.
    static qint64 heapBytesInUse();

    // ours_ms, baseline_ms and ratio = ours / baseline, from totals over the iterations.
    static void reportRatio(benchmark::State& state, double oursSeconds, double baselineSeconds);
    // ours_ms, baseline_ms and speedup = baseline / ours (a baseline we must beat).
    static void reportSpeedup(benchmark::State& state, double oursSeconds, double baselineSeconds);
    // For a target that must stay flat in the table size: target_ms, and vs_smallest = this
    // size's time over that of the smallest size the same case (`name`) ran at in this process,
    // its reported run's, not an estimation run's. The size is the case's first argument.
    static void reportFlatness(
        benchmark::State& state, const QString& name, double oursSeconds, double targetMilliseconds);
};

} // namespace zavovoz
