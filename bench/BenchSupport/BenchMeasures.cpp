/*
 * Reads the process's memory and CPU figures from Linux and glibc, and turns timed totals into
 * benchmark counters. The CPU clocks return running totals, so a cost is the difference of two
 * readings. The report methods expect seconds summed over all iterations and divide by the
 * iteration count themselves. The flatness report also keeps a table for the life of the process,
 * so its result depends on which sizes ran earlier.
 */
#include "BenchSupport/BenchMeasures.h"

#include <QFile>
#include <QHash>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>

namespace zavovoz {

namespace {

qint64 statusKilobytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   1234 kB" loses its key and padding, and the first word left is
        // 1234.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void setPair(benchmark::State& state, double oursSeconds, double baselineSeconds)
{
    // At least 1, so that a run without iterations does not divide by zero.
    const double iterations = double(qMax<qint64>(state.iterations(), 1));
    state.counters["ours_ms"] = oursSeconds * 1e3 / iterations;
    state.counters["baseline_ms"] = baselineSeconds * 1e3 / iterations;
}

} // namespace

bool BenchMeasures::millionRecordsEnabled() { return qEnvironmentVariableIntValue("ZAVOVOZ_BENCH_MILLION") == 1; }

void BenchMeasures::flatSizes(benchmark::internal::Benchmark* benchmark)
{
    // Keep the sizes ascending: reportFlatness compares with the smallest size seen so far, so a
    // larger size run first would be compared with itself.
    benchmark->Arg(10000);
    largeSizes(benchmark);
}

void BenchMeasures::largeSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100000);
    if (millionRecordsEnabled())
        benchmark->Arg(1000000);
}

qint64 BenchMeasures::residentBytes() { return statusKilobytes("VmRSS:") * 1024; }

qint64 BenchMeasures::peakResidentBytes() { return statusKilobytes("VmHWM:") * 1024; }

qint64 BenchMeasures::heapBytesInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    // Blocks the allocator maps separately with mmap are not part of uordblks, so hblkhd adds
    // them.
    return qint64(info.uordblks + info.hblkhd);
}

double BenchMeasures::threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double BenchMeasures::processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double BenchMeasures::processSystemCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

void BenchMeasures::reportRatio(benchmark::State& state, double oursSeconds, double baselineSeconds)
{
    setPair(state, oursSeconds, baselineSeconds);
    // The iteration count cancels out of the quotient: 2 s against 4 s gives 0.5 here and a
    // speedup of 2 in reportSpeedup.
    state.counters["ratio"] = baselineSeconds > 0 ? oursSeconds / baselineSeconds : 0;
}

void BenchMeasures::reportSpeedup(benchmark::State& state, double oursSeconds, double baselineSeconds)
{
    setPair(state, oursSeconds, baselineSeconds);
    state.counters["speedup"] = oursSeconds > 0 ? baselineSeconds / oursSeconds : 0;
}

void BenchMeasures::reportFlatness(
    benchmark::State& state, const QString& name, double oursSeconds, double targetMilliseconds)
{
    // Google Benchmark runs each case once or more to estimate its iterations before the run
    // it reports; the figure kept for the smallest size is that of its last (reported) run,
    // which ends before any larger size starts, since sizes run smallest first.
    struct Smallest {
        qint64 size = 0;
        double milliseconds = 0;
    };
    static QHash<QString, Smallest> smallest;
    const double milliseconds = oursSeconds * 1e3 / double(qMax<qint64>(state.iterations(), 1));
    const qint64 size = state.range(0);
    const auto kept = smallest.constFind(name);
    // An equal size replaces the kept figure and a larger one leaves it: 10,000 records at 2 ms
    // and then 100,000 at 3 ms report 1 and 1.5.
    if (kept == smallest.cend() || size <= kept->size)
        smallest.insert(name, Smallest { size, milliseconds });
    const double smallestMilliseconds = smallest.value(name).milliseconds;
    state.counters["target_ms"] = targetMilliseconds;
    state.counters["vs_smallest"] = smallestMilliseconds > 0 ? milliseconds / smallestMilliseconds : 0;
}

} // namespace zavovoz
