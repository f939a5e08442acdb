// Changing the shape of a stored table of 100,000 records by ten fields (deleting 1,000
// scattered rows, inserting a field column at 2, deleting a field column): each edit and its
// undo, timed as the call itself, the time the main thread is busy with it (the call and every
// event it delivers until the edit is saved), the longest single stretch of that, and the
// wall time until the project file holds it. Each round ends where it began, so every round
// works on the same table.

#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace zavovoz;

namespace {

MainThreadTimingApplication* application = nullptr;

constexpr qint64 records = 100000;

bool runUntil(const std::function<bool()>& done) { return MainThreadTimingApplication::runUntil(done); }

// A store with the stored bench project open whole, its autosave held off.
struct OpenBenchProject {
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;

    OpenBenchProject()
    {
        const StoredBenchProject& project = BenchProjects::stored(records);
        store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, identity);
        storeAreas(*store).autosaveScheduler().setDelays(
            std::chrono::seconds(600), std::chrono::seconds(600), std::chrono::seconds(600));
        storeContext(*store).setWorkbook(BenchProjects::repository().loadWorkbook(project.projectID));
        storeContext(*store).setActiveProjectID(project.projectID);
        storeContext(*store).setHasActiveDocument(true);
    }

    bool saved()
    {
        if (!runUntil([&] {
                return !store->gridSession().bulkTableEditState() && !storeAreas(*store).localSaveQueue().isDraining();
            }))
            return false;
        bool done = false;
        store->saveProject([&] { done = true; });
        return runUntil([&] { return done; });
    }
};

// The sums of one timed step over the rounds.
struct StepTimes {
    double callSeconds = 0;
    double busySeconds = 0;
    double savedSeconds = 0;
    qint64 longest = 0;

    // Runs the step and waits until it is saved; false when it never was.
    bool time(OpenBenchProject& project, const std::function<void()>& step)
    {
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer call;
        call.start();
        step();
        const qint64 callNanoseconds = call.nsecsElapsed();
        // Events the call delivered itself are inside its own time.
        application->reset();
        const bool saved = project.saved();
        savedSeconds += double(whole.nsecsElapsed()) / 1e9;
        callSeconds += double(callNanoseconds) / 1e9;
        busySeconds += double(callNanoseconds + application->busyNanoseconds) / 1e9;
        longest = std::max({ longest, callNanoseconds, application->longestNanoseconds });
        return saved;
    }

    void report(benchmark::State& state, const std::string& name) const
    {
        const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters[name + "_call_ms"] = benchmark::Counter(callSeconds * 1e3 / rounds);
        state.counters[name + "_main_thread_ms"] = benchmark::Counter(busySeconds * 1e3 / rounds);
        state.counters[name + "_longest_stretch_ms"] = benchmark::Counter(double(longest) / 1e6);
        state.counters[name + "_until_saved_ms"] = benchmark::Counter(savedSeconds * 1e3 / rounds);
    }
};

void undoLast(SpreadsheetStore& store)
{
    const SheetCommand last = store.undoStack().last(); // replaying takes it off the stack
    storeAreas(store).undoHistory().undo(last);
}

// Every 100th record row: 1,000 rows spread over the whole table.
QList<TableRow> scatteredRows()
{
    QList<TableRow> rows;
    for (qint64 row = 2; row < records + 2; row += records / 1000)
        rows.append(TableRow(row));
    return rows;
}

void BM_DeleteThousandScatteredRowsAndUndo(benchmark::State& state)
{
    OpenBenchProject project;
    const QList<TableRow> rows = scatteredRows();
    const qint64 cellsBefore = project.store->workbook().activeSheet().cells().size();
    StepTimes deleting;
    StepTimes undoing;
    qsizetype stepCells = 0;
    for (auto _ : state) {
        const bool deleted = deleting.time(project, [&] { project.store->structure().deleteRows(rows); });
        stepCells = project.store->undoStack().last().rowChange->removedCells.size();
        const bool undone = undoing.time(project, [&] { undoLast(*project.store); });
        if (!deleted || !undone || project.store->workbook().activeSheet().cells().size() != cellsBefore) {
            state.SkipWithError("the delete or its undo did not come back to the table");
            break;
        }
    }
    deleting.report(state, "delete");
    undoing.report(state, "undo");
    state.counters["undo_step_cells"] = benchmark::Counter(double(stepCells));
    state.counters["table_cells"] = benchmark::Counter(double(cellsBefore));
}
BENCHMARK(BM_DeleteThousandScatteredRowsAndUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

// One field column step and its undo, round after round on the same table: the step's own
// column is all an undo step keeps of the table's cells.
void timeColumnStep(benchmark::State& state, const std::function<void(SpreadsheetStore&)>& step)
{
    OpenBenchProject project;
    const SpreadsheetSheet before = project.store->workbook().activeSheet();
    StepTimes stepping;
    StepTimes undoing;
    qsizetype stepCells = 0;
    for (auto _ : state) {
        const bool done = stepping.time(project, [&] { step(*project.store); });
        if (project.store->undoStack().isEmpty() || project.store->undoStack().last().columnChanges.isEmpty()) {
            state.SkipWithError("the step recorded no column change");
            break;
        }
        stepCells = project.store->undoStack().last().columnChanges.first().cells.size();
        const bool undone = undoing.time(project, [&] { undoLast(*project.store); });
        const SpreadsheetSheet& after = project.store->workbook().activeSheet();
        if (!done || !undone || after.cells().size() != before.cells().size()
            || after.fieldIDs() != before.fieldIDs()) {
            state.SkipWithError("the step or its undo did not come back to the table");
            break;
        }
    }
    stepping.report(state, "step");
    undoing.report(state, "undo");
    state.counters["undo_step_cells"] = benchmark::Counter(double(stepCells));
    state.counters["table_cells"] = benchmark::Counter(double(before.cells().size()));
}

void BM_InsertColumnAtTwoAndUndo(benchmark::State& state)
{
    timeColumnStep(state, [](SpreadsheetStore& store) {
        store.structure().insertRowsOrColumns(2, QStringLiteral("Inserted"), SheetColumnType::text);
    });
}
BENCHMARK(BM_InsertColumnAtTwoAndUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteColumnAndUndo(benchmark::State& state)
{
    timeColumnStep(state, [](SpreadsheetStore& store) { store.structure().deleteColumn(2); });
}
BENCHMARK(BM_DeleteColumnAndUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    zavovoz::MainThreadTimingApplication app(argc, argv);
    application = &app;
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
