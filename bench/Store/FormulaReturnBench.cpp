// Return on a typed formula ("=2+<n>") in the first column of a library project of the
// generated table, 10,000, 100,000 and 1,000,000 records, holding 0, 300 or 300,000
// formulas that read the records' number fields ("=F<row>*2", in columns after the table's
// own, as many columns as they take), none of which reads the typed cell. The project is
// opened from its file and shown in a window as the grid shows it; the formulas are then
// written into the open workbook and recomputed (not timed), as a paste leaves them before
// its save.
// The iteration time is the cell edit command's call, which is what Return runs on the main
// thread. When the call returns, the formula's value must be in the rows the grid shows
// (StoreGridData's display text of the cell): an iteration that finds anything else ends the
// run with an error. "settled_ms" is the time until no recalculation is running any more.

#include "BenchSupport/BenchEventLoop.h"
#include "BenchSupport/BenchProjects.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Views/StoreGridData.h"
#include "TestSupport/StoreContextAccess.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace zavovoz;

namespace {

constexpr qint64 typedRow = 40; // a record in the first rows the window loads
constexpr qint64 firstFormulaColumn = 11;

struct OpenStore {
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
    SpreadsheetSheet opened; // the table as the file gave it
};

OpenStore& openStore(qint64 records)
{
    static std::map<qint64, OpenStore*> stores;
    OpenStore*& shared = stores[records];
    if (!shared) {
        const StoredBenchProject& stored = BenchProjects::stored(records);
        auto* made = new OpenStore;
        made->store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, made->identity);
        storeAreas(*made->store)
            .autosaveScheduler()
            .setDelays(std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
        made->store->openProject(stored.projectID, QStringLiteral("Opened"));
        BenchEventLoop::runUntil([made] {
            const SpreadsheetStore& store = *made->store;
            return !store.isFullWorkbookLoading() && store.workbook().activeSheet().recordsLoaded()
                && store.activeTableDataWindow() && !store.activeTableDataWindow()->rows.isEmpty();
        });
        made->opened = made->store->workbook().activeSheet();
        shared = made;
    }
    return *shared;
}

// The opened table with `formulas` formula cells, recomputed, as the active table.
void installFormulas(OpenStore& open, qint64 records, qint64 formulas)
{
    SpreadsheetStore& store = *open.store;
    SpreadsheetSheet table = open.opened;
    qint64 column = firstFormulaColumn - 1;
    for (qint64 made = 0; made < formulas; ++made) {
        const qint64 record = made % records;
        if (record == 0) {
            ++column;
            table.setFieldName(column, QStringLiteral("Calc %1").arg(column - firstFormulaColumn + 1));
        }
        table.mutableCells().insert(
            CellAddress(record + 2, column), Cell::fromRawValue(QStringLiteral("=F%1*2").arg(record + 2)));
    }
    table.setColumnCountHint(std::max(table.columnCountHint(), column));
    table.ensureStableIdentifiers();
    storeAreas(store).recalculation().recalculateSheetFormulas(table);
    Workbook workbook = store.workbook();
    workbook.setActiveSheet(table);
    storeContext(store).setWorkbook(workbook);
    BenchEventLoop::runUntil([&] { return storeAreas(store).recalculation().runningRecalculationCount() == 0; });
}

void BM_TypedFormulaReturn(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const qint64 formulas = state.range(1);
    OpenStore& open = openStore(records);
    SpreadsheetStore& store = *open.store;
    installFormulas(open, records, formulas);
    qint64 settledNanoseconds = 0;
    qint64 edit = 0;
    for (auto _ : state) {
        ++edit;
        QElapsedTimer timer;
        timer.start();
        store.editing().setCellValue(QStringLiteral("=2+%1").arg(edit), ViewCell(typedRow, 1));
        const qint64 editNanoseconds = timer.nsecsElapsed();
        const QString shown = store.gridData().displayValue(ViewCell(typedRow, 1));
        BenchEventLoop::runUntil([&] { return storeAreas(store).recalculation().runningRecalculationCount() == 0; });
        settledNanoseconds += timer.nsecsElapsed();
        state.SetIterationTime(double(editNanoseconds) / 1e9);
        if (shown != QString::number(2 + edit)) {
            const std::string error = ("the shown rows hold \"" + shown + "\" when Return returns").toStdString();
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["settled_ms"]
        = benchmark::Counter(double(settledNanoseconds) / 1e6 / double(std::max<qint64>(1, state.iterations())));
    // The next configuration starts from the table as the file gave it.
    Workbook workbook = store.workbook();
    workbook.setActiveSheet(open.opened);
    storeContext(store).setWorkbook(workbook);
    FormulaEngineRegistry::shared().removeGraph(open.opened);
}
BENCHMARK(BM_TypedFormulaReturn)
    ->ArgNames({ "records", "formulas" })
    ->ArgsProduct({ { 10000, 100000, 1000000 }, { 0, 300, 300000 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
