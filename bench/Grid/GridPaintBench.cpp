// The grid over a stored table of 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1)
// 1,000,000 records, opened in a store as a project window opens it and shown at 1180 by 760
// on the offscreen platform:
//  - paint: one paint of the full viewport with its rows loaded (target: under 8 ms);
//  - scroll: one page down, from the scroll until the store's row window holds the rows now
//    shown and the viewport painted them: the wall time (the fetch runs off the main thread)
//    and the main thread's CPU time (target: under 16 ms on the main thread);
//  - memory: the heap the grid and its host hold once shown, painted and scrolled over 20
//    pages, which must stay flat in the table size.
// Each table is written once per run into the benchmark repository's temporary folder, which
// goes when the process ends.

#include "BenchSupport/BenchEventLoop.h"
#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "BenchSupport/RawProjectFile.h"
#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace zavovoz;

namespace {

constexpr QSize windowSize(1180, 760);

// A stored project of the generated table; the workbook it was written from is not kept.
QUuid storedProject(qint64 records)
{
    static std::map<qint64, QUuid> projects;
    auto found = projects.find(records);
    if (found != projects.end())
        return found->second;
    const QUuid projectID = QUuid::createUuid();
    const QString path = BenchProjects::scratchPath(QStringLiteral("grid-%1").arg(records));
    {
        const RawProjectFile file(BenchTable::workbook(records));
        file.write(path, projectID);
    }
    RawProjectFile::registerProject(BenchProjects::repository(), projectID, path);
    return projects.emplace(records, projectID).first->second;
}

// Runs the event loop until `done` holds, waking at least every millisecond.
bool runUntil(const std::function<bool()>& done)
{
    return BenchEventLoop::runUntil(done, std::chrono::minutes(10), std::chrono::milliseconds(1));
}

class OpenGrid {
public:
    explicit OpenGrid(qint64 records)
    {
        const QUuid projectID = storedProject(records);
        store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, identity);
        store->openProject(projectID, QStringLiteral("Opened"));
        opened = runUntil([&] {
            return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                && store->workbook().activeSheet().recordsLoaded() && store->activeTableDataWindow().has_value();
        });
    }

    // The host in a window of the default size, shown and painted.
    void show()
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        host = new SpreadsheetGridRepresentable(*store, window.get());
        column->addWidget(host);
        window->resize(windowSize);
        window->show();
        grid().setFocus();
        settle();
    }

    SpreadsheetGridView& grid() const { return host->grid(); }

    void settle()
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            runUntil([&] { return !host->isUpdateScheduled() && !grid().isUpdatePending(); });
        }
    }

    // Whether the store's row window holds every display row the viewport shows.
    bool windowCoversShownRows() const
    {
        const std::optional<TableDataWindow>& shown = store->activeTableDataWindow();
        if (!shown || shown->rows.isEmpty())
            return false;
        const GridLayout& layout = grid().layout();
        const QRectF visible = grid().visibleRect();
        const qint64 count = grid().renderSnapshot().displayRowCount;
        const qint64 first = qint64(visible.top() / layout.rowHeight);
        const qint64 last
            = std::min(qint64((visible.bottom() - layout.columnHeaderHeight) / layout.rowHeight), count - 1);
        return shown->rows.first().displayIndex <= first && shown->rows.last().displayIndex >= last;
    }

    // One page down (back to the top first when the last page is shown), until the rows are
    // there and painted.
    void pageDown()
    {
        QScrollBar* bar = grid().verticalScrollBar();
        bar->setValue(bar->value() + bar->pageStep());
        runUntil([&] { return windowCoversShownRows(); });
        grid().viewport()->repaint();
    }
    void rewindWhenAtTheEnd()
    {
        QScrollBar* bar = grid().verticalScrollBar();
        if (bar->value() + bar->pageStep() <= bar->maximum())
            return;
        bar->setValue(0);
        runUntil([&] { return windowCoversShownRows(); });
        settle();
    }

    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
    std::unique_ptr<QWidget> window;
    SpreadsheetGridRepresentable* host = nullptr;
    bool opened = false;
};

// One open store per size for the whole run; the grids are made by the cases. They go before
// the application does.
std::map<qint64, std::unique_ptr<OpenGrid>>& openGrids()
{
    static std::map<qint64, std::unique_ptr<OpenGrid>> grids;
    return grids;
}

OpenGrid& openGrid(qint64 records)
{
    std::unique_ptr<OpenGrid>& grid = openGrids()[records];
    if (!grid)
        grid = std::make_unique<OpenGrid>(records);
    if (!grid->window && grid->opened)
        grid->show();
    return *grid;
}

void BM_PaintFullViewport(benchmark::State& state)
{
    OpenGrid& open = openGrid(state.range(0));
    if (!open.opened) {
        state.SkipWithError("the project did not open");
        return;
    }
    // Somewhere in the middle, with its rows loaded.
    QScrollBar* bar = open.grid().verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    runUntil([&] { return open.windowCoversShownRows(); });
    open.settle();
    const bool cold = state.range(1) != 0;
    double total = 0;
    for (auto _ : state) {
        // Cold: no text of the viewport was shaped before, as after a jump to another place.
        if (cold)
            open.grid().textCache().clear();
        const double seconds = BenchMeasures::secondsOf([&] { open.grid().viewport()->repaint(); });
        total += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportFlatness(state, cold ? QStringLiteral("paint_cold") : QStringLiteral("paint"), total, 8);
    state.counters["records"] = double(state.range(0));
}

void BM_ScrollOnePage(benchmark::State& state)
{
    OpenGrid& open = openGrid(state.range(0));
    if (!open.opened) {
        state.SkipWithError("the project did not open");
        return;
    }
    open.grid().verticalScrollBar()->setValue(0);
    open.settle();
    double wall = 0;
    double mainThread = 0;
    int fetches = 0;
    const QMetaObject::Connection counting
        = QObject::connect(open.store.get(), &SpreadsheetStore::activeTableDataWindowChanged, [&] { ++fetches; });
    for (auto _ : state) {
        state.PauseTiming();
        open.rewindWhenAtTheEnd();
        state.ResumeTiming();
        double cpu = 0;
        const double seconds
            = BenchMeasures::secondsOf([&] { cpu = BenchMeasures::threadCpuSecondsOf([&] { open.pageDown(); }); });
        wall += seconds;
        mainThread += cpu;
        state.SetIterationTime(seconds);
    }
    QObject::disconnect(counting);
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["main_thread_ms"] = mainThread / iterations * 1000;
    // Windows that arrived per page (the store reads ahead, so not every page needs one).
    state.counters["windows_per_page"] = double(fetches) / iterations;
    state.counters["target_main_thread_ms"] = 16;
    BenchMeasures::reportFlatness(state, QStringLiteral("scroll"), wall, 16);
}

void BM_GridMemory(benchmark::State& state)
{
    OpenGrid& open = openGrid(state.range(0));
    if (!open.opened) {
        state.SkipWithError("the project did not open");
        return;
    }
    qint64 held = 0;
    for (auto _ : state) {
        // The store's own grid goes; a fresh one is measured from nothing.
        open.window.reset();
        open.host = nullptr;
        QCoreApplication::processEvents();
        const qint64 before = BenchMeasures::heapBytesInUse();
        open.show();
        for (int page = 0; page < 20; ++page)
            open.pageDown();
        open.settle();
        held = BenchMeasures::heapBytesInUse() - before;
    }
    state.counters["grid_held_bytes"] = double(held);
    state.counters["records"] = double(state.range(0));
}

} // namespace

// The second argument: 0 repaints texts shaped before, 1 shapes every text anew.
void paintSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const qint64 records : { 10'000, 100'000, 1'000'000 }) {
        if (records == 1'000'000 && !BenchMeasures::millionRecordsEnabled())
            continue;
        benchmark->Args({ records, 0 })->Args({ records, 1 });
    }
}

BENCHMARK(BM_PaintFullViewport)->Apply(paintSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOnePage)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridMemory)->Apply(BenchMeasures::flatSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int status = MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
    openGrids().clear();
    return status;
}
