// Opening a stored project of the generated 10-field table through a window's store, as the
// start screen opens it, at 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1) 1,000,000
// records (ZAVOVOZ_BENCH_PROJECT_CACHE names a folder that keeps the files between runs):
//  - first_rows_ms: until the grid's first rows are in (read from the file while it opens);
//  - whole_ms: until the whole workbook is installed (edits no longer wait), beside the raw
//    SELECT of the same record and cell rows stepped in the same iteration as the baseline
//    (ratio = whole / baseline);
//  - longest_block_ms: the longest the main thread was held meanwhile, by the open call, by
//    one event or by the grid's picture of its rows, which a repaint would ask for at every
//    change: what the window would have frozen for; close_longest_block_ms the same for
//    closing it again.
// Each size opens warm (the file's pages as the last open left them) and cold (the pages of the
// project file, the library and their logs dropped from the system's cache just before).
// Then, on the opened project, the view sorted by a number and by a text as the view bar sorts
// it: the time until the sorted first rows are shown and the longest main-thread block until
// then. And closing the project until the start screen has read the library again, then opening
// it again whole, with the disk idle and busy (another writer syncing a large file all the
// while, the library's and the project's pages dropped before the close):
// close_open_longest_block_ms is the longest the main thread was held over both, which the
// window would have frozen for (under 16 ms, a frame, on a busy disk too). Pick cases with
// --benchmark_filter.

#include "BenchSupport/BenchEventLoop.h"
#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace zavovoz;

namespace {

struct OpenWindow {
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;

    OpenWindow()
    {
        identity.setHasLoadedInitialCloudData(true);
        store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, identity);
        storeAreas(*store).autosaveScheduler().setDelays(
            std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
    }
};

enum class PageCache { warm = 0, cold = 1 };

// The sizes of flatSizes, each warm and cold.
void sizesWarmAndCold(benchmark::internal::Benchmark* benchmark)
{
    for (const qint64 records : { qint64(10000), qint64(100000), qint64(1000000) }) {
        if (records == 1000000 && !BenchMeasures::millionRecordsEnabled())
            continue;
        for (const PageCache cache : { PageCache::warm, PageCache::cold })
            benchmark->Args({ records, qint64(cache) });
    }
}

// Has the system forget the cached pages of the file (written ones are flushed first), so
// that the next read goes to the disk.
void dropCachedPages(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (descriptor < 0)
        return;
    ::fdatasync(descriptor);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
}

void dropCachedPages(const StoredBenchProject& stored)
{
    for (const QString& file : { stored.path, BenchProjects::repository().libraryPath() })
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            dropCachedPages(file + suffix);
}

MainThreadTimingApplication& heartbeat() { return *MainThreadTimingApplication::instance(); }

// What a repaint of the grid reads of the store: its picture of the rows, rebuilt when stale.
void paint(SpreadsheetStore& store)
{
    if (store.hasActiveDocument() && !store.workbook().sheets().isEmpty())
        heartbeat().timeCall([&] { store.visibleGrid().visibleGridCache(); });
}

// Runs the event loop as the application does, the grid repainting after each turn, until
// the condition holds; false after ten minutes.
bool runPainting(SpreadsheetStore& store, const std::function<bool()>& condition)
{
    paint(store);
    return BenchEventLoop::runUntil(
        condition, std::chrono::minutes(10), std::chrono::milliseconds(5), [&store] { paint(store); });
}

bool hasRows(const SpreadsheetStore& store)
{
    const std::optional<TableDataWindow> window = store.activeTableDataWindow();
    return window && !window->rows.isEmpty();
}

// Closes the open project until the window holds the empty workbook again; the longest
// main-thread block on the way.
qint64 closeDocument(SpreadsheetStore& store, qint64 records)
{
    heartbeat().reset();
    bool closed = false;
    heartbeat().timeCall([&] { store.closeActiveDocument([&](bool) { closed = true; }); });
    runPainting(store, [&] { return closed && store.workbook().activeSheet().recordIDs().size() < records; });
    return heartbeat().longestNanoseconds;
}

// Opens the project, timed; false when it did not open.
bool openProject(benchmark::State& state, SpreadsheetStore& store, const StoredBenchProject& stored, double& firstRows,
    double& whole)
{
    heartbeat().reset();
    QElapsedTimer timer;
    timer.start();
    bool opened = false;
    heartbeat().timeCall([&] {
        store.opening().openProject(stored.projectID, QStringLiteral("Opened project"), [&](bool ok) { opened = ok; });
    });
    std::optional<double> rowsAt;
    const bool done = runPainting(store, [&] {
        if (!rowsAt && hasRows(store))
            rowsAt = double(timer.nsecsElapsed()) / 1e9;
        return rowsAt && !store.opening().isFullWorkbookLoading();
    });
    whole = double(timer.nsecsElapsed()) / 1e9;
    firstRows = rowsAt.value_or(whole);
    if (!opened || !done || store.workbook().activeSheet().recordIDs().size() < stored.records) {
        state.SkipWithError(QStringLiteral("the project did not open whole: %1 %2 %3 %4")
                                .arg(opened)
                                .arg(done)
                                .arg(store.workbook().activeSheet().recordIDs().size())
                                .arg(store.alertMessage().value_or(QString()))
                                .toStdString()
                                .c_str());
        return false;
    }
    return true;
}

void BM_OpenProject(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    OpenWindow window;
    SpreadsheetStore& store = *window.store;
    double firstRows = 0;
    double whole = 0;
    double baseline = 0;
    qint64 longest = 0;
    qint64 closeLongest = 0;
    for (auto _ : state) {
        baseline += BenchMeasures::secondsOf([&] { RawProjectFile::selectAll(stored.path, stored.tableID()); });
        if (PageCache(state.range(1)) == PageCache::cold)
            dropCachedPages(stored);
        double rows = 0;
        double loaded = 0;
        if (!openProject(state, store, stored, rows, loaded))
            break;
        longest = std::max(longest, heartbeat().longestNanoseconds);
        firstRows += rows;
        whole += loaded;
        state.SetIterationTime(loaded);
        state.PauseTiming();
        closeLongest = std::max(closeLongest, closeDocument(store, stored.records));
        state.ResumeTiming();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    BenchMeasures::reportRatio(state, whole, baseline);
    state.counters["close_longest_block_ms"] = double(closeLongest) / 1e6;
    state.counters["first_rows_ms"] = firstRows * 1e3 / iterations;
    state.counters["whole_ms"] = whole * 1e3 / iterations;
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}

// Another program keeping the disk busy while it lives: it writes a large file beside the
// projects and syncs it, again and again.
class BusyDisk {
public:
    explicit BusyDisk(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_writer([this] { run(); })
    {
    }
    ~BusyDisk()
    {
        m_stop = true;
        m_writer.join();
        ::unlink(m_path.constData());
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

private:
    void run()
    {
        const int descriptor = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (descriptor < 0)
            return;
        std::vector<char> chunk(4 << 20, 'x');
        while (!m_stop) {
            for (int i = 0; i < 8 && !m_stop; ++i) {
                if (::write(descriptor, chunk.data(), chunk.size()) < 0)
                    break;
            }
            ::fdatasync(descriptor);
            ::lseek(descriptor, 0, SEEK_SET);
        }
        ::close(descriptor);
    }

    QByteArray m_path;
    std::atomic<bool> m_stop { false };
    std::thread m_writer;
};

enum class Disk { idle = 0, busy = 1 };

// The project closed until the start screen has read the library again (its refresh runs a
// moment after the close), then opened again whole; the longest main-thread block over both.
void BM_CloseAndOpenProject(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    OpenWindow window;
    SpreadsheetStore& store = *window.store;
    double firstRows = 0;
    double whole = 0;
    if (!openProject(state, store, stored, firstRows, whole))
        return;
    std::unique_ptr<BusyDisk> busy;
    if (Disk(state.range(1)) == Disk::busy)
        busy = std::make_unique<BusyDisk>(BenchProjects::scratchPath(QStringLiteral("busy-disk")));
    qint64 longest = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (busy)
            dropCachedPages(stored);
        heartbeat().reset();
        QElapsedTimer timer;
        timer.start();
        bool closed = false;
        heartbeat().timeCall([&] { store.closeActiveDocument([&](bool) { closed = true; }); });
        QElapsedTimer sinceClosed;
        const bool refreshed = runPainting(store, [&] {
            if (!closed || store.hasActiveDocument())
                return false;
            if (!sinceClosed.isValid())
                sinceClosed.start();
            // The start screen's refresh waits 30 ms after the close, then reads the library.
            return sinceClosed.elapsed() >= 250;
        });
        const qint64 closeLongest = heartbeat().longestNanoseconds;
        double rows = 0;
        double loaded = 0;
        if (!refreshed || !openProject(state, store, stored, rows, loaded))
            break;
        longest = std::max({ longest, closeLongest, heartbeat().longestNanoseconds });
        const double spent = double(timer.nsecsElapsed()) / 1e9;
        seconds += spent;
        state.SetIterationTime(spent);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["close_open_ms"] = seconds * 1e3 / iterations;
    state.counters["close_open_longest_block_ms"] = double(longest) / 1e6;
    closeDocument(store, stored.records);
}

void sizesIdleAndBusy(benchmark::internal::Benchmark* benchmark)
{
    for (const qint64 records : { qint64(10000), qint64(100000), qint64(1000000) }) {
        if (records == 1000000 && !BenchMeasures::millionRecordsEnabled())
            continue;
        for (const Disk disk : { Disk::idle, Disk::busy })
            benchmark->Args({ records, qint64(disk) });
    }
}

enum class SortedBy { number = 6, text = 2 };

// The opened project's view sorted by a column, and back to no sorts, each until its first
// rows are shown.
void BM_SortOpenedProject(benchmark::State& state, SortedBy column)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    OpenWindow window;
    SpreadsheetStore& store = *window.store;
    double firstRows = 0;
    double whole = 0;
    if (!openProject(state, store, stored, firstRows, whole))
        return;
    double sorted = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        heartbeat().reset();
        QElapsedTimer timer;
        timer.start();
        heartbeat().timeCall([&] { store.views().sortByColumn(qint64(column), ViewSortDirection::descending); });
        const bool shown = runPainting(store, [&] { return hasRows(store); });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        longest = std::max(longest, heartbeat().longestNanoseconds);
        if (!shown || store.workbook().activeSheet().activeView().sorts.isEmpty()) {
            state.SkipWithError("the sorted rows did not come");
            break;
        }
        sorted += seconds;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        store.views().clearSorts();
        runPainting(store, [&] { return hasRows(store); });
        state.ResumeTiming();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["sorted_first_rows_ms"] = sorted * 1e3 / iterations;
    state.counters["longest_block_ms"] = double(longest) / 1e6;
    closeDocument(store, stored.records);
}

} // namespace

BENCHMARK(BM_OpenProject)->Apply(sizesWarmAndCold)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseAndOpenProject)
    ->Apply(sizesIdleAndBusy)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortOpenedProject, by_number, SortedBy::number)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortOpenedProject, by_text, SortedBy::text)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
