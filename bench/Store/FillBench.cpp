// Fill of 10,000 rows by two columns in a stored project of 10,001 records: the time the main
// thread is busy with it (the fill call and every event it delivers until the fill is saved),
// the longest single stretch of that, and the wall time until the project file holds it.

#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace zavovoz;

namespace {

// A single store serves all rounds. Each round first writes and saves two new source cells in row
// 2 and loads the rows near the end, outside the benchmark's clock; then it fills both columns
// down to the last record, waits for the engine and the save queue, saves, and checks the last
// row. Main sets this pointer before the benchmarks run.
MainThreadTimingApplication* application = nullptr;

constexpr qint64 filledRows = 10000;
// Row 1 is the heading and row 2 the fill's source, so 10000 filled rows are rows 3 to 10002, and
// the records number 10001.
constexpr qint64 lastRecordRow = filledRows + 2;

// The Size and Note columns hold only their headings: the first round fills empty cells, the later
// ones replace the values of the round before.
Workbook namedRecords()
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Size")));
    cells.insert(CellAddress(1, 3), Cell::fromRawValue(QStringLiteral("Note")));
    for (qint64 row = 2; row <= lastRecordRow; ++row)
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(row)));
    SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, lastRecordRow, 3, {}, {}, {}, {},
        {}, true, {}, std::nullopt);
    return Workbook(1, QStringLiteral("Bench"), { sheet }, 0, {}, {});
}

bool runUntil(const std::function<bool()>& done) { return MainThreadTimingApplication::runUntil(done); }

// The save reports its end through the callback, so events must be delivered until the flag is
// set. Returns what that wait returned.
bool saveNow(SpreadsheetStore& store)
{
    bool saved = false;
    store.saveProject([&] { saved = true; });
    return runUntil([&] { return saved; });
}

void BM_FillTenThousandRows(benchmark::State& state)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    CloudIdentityModel identity;
    const QUuid projectID = repository.createProject(namedRecords());
    SpreadsheetStore store(repository, false, identity);
    // With waits of ten minutes the autosave timer stays out of the short rounds, and the saves
    // timed here are the ones asked for.
    storeAreas(store).autosaveScheduler().setDelays(
        std::chrono::seconds(600), std::chrono::seconds(600), std::chrono::seconds(600));
    storeContext(store).setWorkbook(repository.loadWorkbook(projectID));
    storeContext(store).setActiveProjectID(projectID);
    storeContext(store).setHasActiveDocument(true);

    double callSeconds = 0;
    double busySeconds = 0;
    double savedSeconds = 0;
    qint64 longest = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // The values carry the round's number, so every fill changes its cells and the check at
        // the end cannot pass on leftovers: round 2 looks for "round 2" where round 1 left "round
        // 1".
        store.editing().setCellValue(QStringLiteral("%1 cm").arg(round), ViewCell(2, 2));
        store.editing().setCellValue(QStringLiteral("round %1").arg(round), ViewCell(2, 3));
        // Saved before the timers start, or the writing of these two edits would count towards the
        // fill.
        if (!saveNow(store)) {
            state.SkipWithError("the set-up did not save");
            break;
        }
        // As after scrolling to the end, so that the grid shows the row the fill goes to.
        store.loadActiveTableWindow(filledRows - 200, filledRows + 40);
        // The rows arrive through the event loop, so the round waits until the loaded window
        // reaches display index 10000 or beyond.
        if (!runUntil([&] {
                const std::optional<TableDataWindow>& window = store.activeTableDataWindow();
                return window && !window->rows.isEmpty() && window->rows.last().displayIndex >= filledRows;
            })) {
            state.SkipWithError("the rows at the end did not load");
            break;
        }
        state.ResumeTiming();

        QElapsedTimer whole;
        whole.start();
        QElapsedTimer call;
        call.start();
        store.editing().fill(ViewCell(2, 2), ViewCell(2, 3), ViewRow(lastRecordRow));
        const qint64 callNanoseconds = call.nsecsElapsed();
        // Read at once, as later events can replace the status text; it is used only in the error
        // message.
        const QString filled = store.statusText();
        // Reset after the fill call, unlike a reset before it, so that events delivered inside the
        // call are not counted twice when both times are added below.
        application->reset();
        // First the table edit must be over and the queue idle, then a save is requested and
        // awaited. If the first wait fails, the save is skipped and the round counts as failed.
        const bool saved = runUntil([&] {
            return !store.gridSession().bulkTableEditState() && !storeAreas(store).localSaveQueue().isDraining();
        }) && saveNow(store);
        savedSeconds += double(whole.nsecsElapsed()) / 1e9;
        callSeconds += double(callNanoseconds) / 1e9;
        busySeconds += double(callNanoseconds + application->busyNanoseconds) / 1e9;
        longest = std::max({ longest, callNanoseconds, application->longestNanoseconds });
        if (!saved
            || store.workbook().activeSheet().rawValue(lastRecordRow, 3) != QStringLiteral("round %1").arg(round)) {
            // Row 3 is the first filled row: its value beside the last row's tells a fill that
            // stopped midway from one that never began.
            state.SkipWithError(("the fill did not reach the last row: " + filled + " / "
                + store.workbook().activeSheet().rawValue(lastRecordRow, 3) + " / "
                + store.workbook().activeSheet().rawValue(3, 3))
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fill_call_ms"] = benchmark::Counter(callSeconds * 1e3 / iterations);
    state.counters["main_thread_ms"] = benchmark::Counter(busySeconds * 1e3 / iterations);
    // The longest stretch of all rounds, not an average, converted from nanoseconds.
    state.counters["longest_stretch_ms"] = benchmark::Counter(double(longest) / 1e6);
    state.counters["until_saved_ms"] = benchmark::Counter(savedSeconds * 1e3 / iterations);
}
BENCHMARK(BM_FillTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    zavovoz::MainThreadTimingApplication app(argc, argv);
    // Must come before the benchmarks start, since each round resets and reads the application
    // through this pointer.
    application = &app;
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
