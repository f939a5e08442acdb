// One typed edit in a library project whose Items table holds 100,000 records with three
// formula columns (Double "=A*2", Plus "=B+1", Triple "=C*3", each reading its own row) and
// whose Orders table (10 records, each linking 10,000 items) sums the items' prices through
// a rollup. Two edits, picked with --benchmark_filter:
//  - typedValue: a new price in record 50,000: three formulas of that row and the ten
//    rollups are recomputed;
//  - typedFormula: a new Plus formula in that record: the graph takes the formula alone, and
//    it and the Triple formula reading it are recomputed before the edit returns.
// Each edit is typed into the active Items table through the cell edit command. The iteration
// time is the main thread's time until the edit returns; "settled_ms" the time
// until the recalculated values are in the workbook (the background result published).

#include "Formula/FormulaEngineRegistry.h"
#include "Model/FieldOptions.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 records = 100000;
constexpr qint64 orders = 10;
constexpr qint64 editedRow = 50001; // record 50,000

SpreadsheetSheet itemsTable()
{
    QHash<CellAddress, Cell> cells;
    const QStringList headers { "Price", "Double", "Plus", "Triple", "Orders" };
    for (qint64 column = 1; column <= headers.size(); ++column)
        cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
    for (qint64 row = 2; row <= records + 1; ++row) {
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QString::number(row % 997)));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("=A%1*2").arg(row)));
        cells.insert(CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("=B%1+1").arg(row)));
        cells.insert(CellAddress(row, 4), Cell::fromRawValue(QStringLiteral("=C%1*3").arg(row)));
    }
    SpreadsheetSheet table(
        QUuid::createUuid(), "Items", cells, records + 1, 5, {}, {}, {}, {}, {}, true, {}, std::nullopt);
    table.ensureStableIdentifiers();
    return table;
}

SpreadsheetSheet ordersTable()
{
    QHash<CellAddress, Cell> cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue("Order"));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue("Items"));
    cells.insert(CellAddress(1, 3), Cell::fromRawValue("Total"));
    for (qint64 row = 2; row <= orders + 1; ++row) {
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("o%1").arg(row - 1)));
        cells.insert(CellAddress(row, 3), Cell::fromRawValue("=SUM({Items}.{Price})"));
    }
    SpreadsheetSheet table(
        QUuid::createUuid(), "Orders", cells, orders + 1, 3, {}, {}, {}, {}, {}, true, {}, std::nullopt);
    table.ensureStableIdentifiers();
    return table;
}

void makeLink(SpreadsheetSheet& table, qint64 column, const SpreadsheetSheet& target, const QUuid& inverseField)
{
    table.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), inverseField, true, target.fieldID(1));
    table.mutableFieldOptions().insert(column, options);
}

Workbook benchWorkbook()
{
    SpreadsheetSheet items = itemsTable();
    SpreadsheetSheet ordered = ordersTable();
    makeLink(items, 5, ordered, *ordered.fieldID(2));
    makeLink(ordered, 2, items, *items.fieldID(5));
    QList<WorkbookRecordLink> links;
    const qint64 perOrder = records / orders;
    for (qint64 order = 0; order < orders; ++order) {
        QList<QUuid> targets;
        for (qint64 item = order * perOrder; item < (order + 1) * perOrder; ++item)
            targets.append(*items.recordID(item + 2));
        links.append(WorkbookRecordLink { *ordered.recordID(order + 2), *ordered.fieldID(2), targets });
    }
    return Workbook(1, "Recalculation", { items, ordered }, 0, {}, links);
}

struct BenchProject {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
};

BenchProject& project()
{
    static BenchProject* shared = [] {
        auto* made = new BenchProject;
        const QUuid id = made->repository.createProject(benchWorkbook());
        made->store = std::make_unique<SpreadsheetStore>(made->repository, false, made->identity);
        storeAreas(*made->store)
            .autosaveScheduler()
            .setDelays(std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
        storeContext(*made->store).setWorkbook(made->repository.openProject(id));
        storeContext(*made->store).setActiveProjectID(id);
        storeContext(*made->store).setHasActiveDocument(true);
        for (const SpreadsheetSheet& table : made->store->workbook().sheets())
            FormulaEngineRegistry::shared().graph(table); // as the project's load leaves them
        return made;
    }();
    return *shared;
}

void waitForRecalculations(SpreadsheetStore& store)
{
    while (storeAreas(store).recalculation().runningRecalculationCount() > 0) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

enum class Edit { typedValue, typedFormula };

void BM_TypedEditRecalculation(benchmark::State& state)
{
    const Edit kind = Edit(state.range(0));
    BenchProject& bench = project();
    SpreadsheetStore& store = *bench.store;
    qint64 settledNanoseconds = 0;
    qint64 edit = 0;
    for (auto _ : state) {
        ++edit;
        const CellAddress address(editedRow, kind == Edit::typedValue ? 1 : 3);
        const QString text = kind == Edit::typedValue ? QString::number(1000 + edit)
                                                      : QStringLiteral("=B%1+%2").arg(editedRow).arg(edit);
        QElapsedTimer timer;
        timer.start();
        store.editing().setCellValue(text, ViewCell(address.row, address.column));
        const qint64 editNanoseconds = timer.nsecsElapsed();
        waitForRecalculations(store);
        settledNanoseconds += timer.nsecsElapsed();
        state.SetIterationTime(double(editNanoseconds) / 1e9);

        const SpreadsheetSheet items = store.workbook().sheets().at(0);
        const double price = items.displayValue(editedRow, 1).toDouble();
        const double expected = kind == Edit::typedValue ? (price * 2 + 1) * 3 : (price * 2 + double(edit)) * 3;
        if (items.displayValue(editedRow, 4) != QString::number(expected)) {
            state.SkipWithError("the recalculated value is not in the workbook");
            break;
        }
    }
    state.counters["settled_ms"]
        = benchmark::Counter(double(settledNanoseconds) / 1e6 / double(std::max<qint64>(1, state.iterations())));
}
BENCHMARK(BM_TypedEditRecalculation)
    ->ArgName("typedFormula")
    ->Arg(int(Edit::typedValue))
    ->Arg(int(Edit::typedFormula))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
