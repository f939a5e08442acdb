// The automation pass after a paste of 10,000 cells (2,000 records by 5 text fields) into a
// stored table with five automations, beside the same paste into the same table without
// automations, in the same iteration (tables of 2,000 records, and with the writer also of
// 10,000 and 100,000, the paste always into the first 2,000) and through the store as the grid's paste goes: the
// table edit road writes the paste to the project file and publishes it, then the pass runs
// on the edit engine's thread chunk by chunk, each chunk's result is applied on the main
// thread with its undo step, and its cells are saved. Each side is timed until the store has
// settled with everything saved and the file's checkpoint after the last write is done; a
// round of both sides before the timed ones is not counted (the table's first paste also
// builds its column orders).
//
// Running it: build/bench/Store/AutomationPassBench
// Two of the automations watch pasted fields and write a sixth field of every record (the
// second from the pasted text, so every iteration writes new values), one waits for a
// condition no record meets, one for new records and one for a field the paste does not
// touch. Target: the pass adds at most 45 % to the paste, pass_vs_paste = (paste with the
// pass - paste alone) / paste alone at most 0.45; pass_vs_paste_cpu is the same from the
// process's CPU time, steadier on a busy machine, and the *_sys_ms counters are the kernel's
// part of that time. With argument 1 the stores are built on the
// process's repository as the application builds its windows' stores, so the run history is
// written by the background writer; with 0 there is no writer and the history is written on
// the main thread. Either way a side ends only once all the work it set going has ended (its
// saves and history, the file's checkpoint and window reads, the column orders its edits set
// following or building), so that none of it falls into the other side's time. With a third
// argument (sides) of 1 or 2 an iteration runs only the paste alone or only the paste with the
// pass: run such a row in a process of its own (--benchmark_filter='records:10000/sides:1/')
// to check the alternated figures (sides:0) against one side a process. PassInMemory is the
// pass alone on the workbook a paste left, for profiling.

#include "Automation/AutomationPass.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/AutomationRuns/AutomationPassApplier.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using namespace zavovoz;

namespace {

constexpr qint64 pastedRecords = 2000;
constexpr qint64 pastedFields = 5;
constexpr qint64 writtenField = pastedFields + 1;

Automation passBenchAutomation(const SpreadsheetSheet& table, AutomationTriggerKind kind, std::optional<qint64> watched,
    const QString& value, qint64 order)
{
    AutomationAction step = AutomationAction::make();
    step.isSelected = true;
    step.kind = AutomationActionKind::updateField;
    step.targetFieldID = table.fieldID(writtenField);
    step.valueTemplate = value;
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Automation %1").arg(order);
    automation.isEnabled = true;
    automation.order = order;
    automation.trigger.kind = kind;
    automation.trigger.tableID = table.id();
    automation.trigger.isSelected = true;
    if (watched)
        automation.trigger.watchedFieldIDs = QList<QUuid> { *table.fieldID(*watched) };
    if (kind == AutomationTriggerKind::recordMatchesConditions) {
        AutomationConditionRule never;
        never.id = QUuid::createUuid();
        never.fieldID = table.fieldID(3);
        never.value = QStringLiteral("no record holds this");
        automation.trigger.conditions = { never };
    }
    automation.actions = { step };
    automation.action = step;
    return automation;
}

// Leads: a header row of six text fields and `records` records with every field filled.
SpreadsheetSheet passBenchTable(qint64 records = pastedRecords)
{
    SpreadsheetSheet table;
    table.setId(QUuid::createUuid());
    table.setName(QStringLiteral("Leads"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(writtenField);
    table.setRowCountHint(records + 1);
    for (qint64 column = 1; column <= writtenField; ++column)
        table.mutableCells().insert(CellAddress(1, column), Cell::fromRawValue(QStringLiteral("Field %1").arg(column)));
    for (qint64 row = 2; row <= records + 1; ++row) {
        for (qint64 column = 1; column <= writtenField; ++column)
            table.mutableCells().insert(
                CellAddress(row, column), Cell::fromRawValue(QStringLiteral("r%1 c%2").arg(row).arg(column)));
    }
    table.ensureStableIdentifiers();
    return table;
}

QList<Automation> passBenchAutomations(const SpreadsheetSheet& table)
{
    const QString first = AutomationTemplateRenderer::fieldToken(*table.fieldID(1));
    const QString second = AutomationTemplateRenderer::fieldToken(*table.fieldID(2));
    return {
        passBenchAutomation(table, AutomationTriggerKind::recordUpdated, 1, QStringLiteral("seen ") + first, 0),
        passBenchAutomation(table, AutomationTriggerKind::recordUpdated, 2, QStringLiteral("again ") + second, 1),
        passBenchAutomation(table, AutomationTriggerKind::recordMatchesConditions, {}, QStringLiteral("x"), 2),
        passBenchAutomation(table, AutomationTriggerKind::recordCreated, {}, QStringLiteral("new"), 3),
        passBenchAutomation(table, AutomationTriggerKind::recordUpdated, writtenField, QStringLiteral("never"), 4),
    };
}

void runEventLoopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
}

struct OpenStore {
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
};

// The bench table stored as a project of its own, with or without the automations, open in
// a store with its whole table loaded, as a window shows it; `withHistoryWriter` names the
// bench repository as the process's, which gives the store its run-history writer.
std::unique_ptr<OpenStore> openStore(bool withAutomations, bool withHistoryWriter, qint64 records)
{
    const SpreadsheetSheet table = passBenchTable(records);
    const QUuid projectID = BenchProjects::repository().createProject(
        Workbook(1, withAutomations ? QStringLiteral("Automated") : QStringLiteral("Plain"), { table }, 0,
            withAutomations ? passBenchAutomations(table) : QList<Automation>(), {}));
    auto made = std::make_unique<OpenStore>();
    StoreServices services;
    if (withHistoryWriter)
        services.processRepository = &BenchProjects::repository();
    made->store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, made->identity, services);
    // The saves asked for by the paste and the pass go out at once; the autosave's wait
    // never ends within a run.
    storeAreas(*made->store)
        .autosaveScheduler()
        .setDelays(std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
    made->store->openProject(projectID, QStringLiteral("Opened"));
    SpreadsheetStore& store = *made->store;
    runEventLoopUntil([&store] {
        return !store.isFullWorkbookLoading() && store.workbook().activeSheet().recordsLoaded()
            && store.activeTableDataWindow() && !store.activeTableDataWindow()->rows.isEmpty();
    });
    return made;
}

QList<QStringList> pastedRows(int iteration)
{
    QList<QStringList> rows;
    rows.reserve(pastedRecords);
    for (qint64 row = 0; row < pastedRecords; ++row) {
        QStringList texts;
        for (qint64 column = 1; column <= pastedFields; ++column)
            texts.append(QStringLiteral("p%1 r%2 c%3").arg(iteration).arg(row).arg(column));
        rows.append(texts);
    }
    return rows;
}

// The automations' last write: the last record's sixth field from its second.
QString lastWrittenOf(int iteration) { return QStringLiteral("again ") + pastedRows(iteration).constLast().at(1); }

bool settled(SpreadsheetStore& store)
{
    const AutomationRunHistoryWriter* history = StoreContextAccess::automationRunHistoryWriter(store);
    return !store.gridSession().bulkTableEditState() && !storeAreas(store).bulkEdits().isApplying()
        && storeAreas(store).localSaveQueue().localProjectSaveQueue().isEmpty()
        && !storeAreas(store).localSaveQueue().isDraining() && !(history && history->isWriting());
}

struct Timed {
    double wall = 0;
    double cpu = 0;
    double systemCpu = 0;
};

// Until the work queued on the project file's connection is done, the checkpoint that follows
// a write included: it runs after the write has answered, and would otherwise fall into the
// other side's time.
void waitForFileWrites(SpreadsheetStore& store)
{
    const QString path = BenchProjects::repository().projectLocation(*store.activeProjectID()).dbPath;
    ProjectConnectionRegistry::actor(path, BenchProjects::repository())->run([](ProjectConnectionActor::Context&) {});
}

// Whether nothing the store set going is left: its saves, edits and history, the window it
// reads after them, and what the pool frees for it.
bool quiet(SpreadsheetStore& store)
{
    return settled(store) && !StoreContextAccess::context(store).isLoadingActiveTableWindow()
        && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

// Until all the work a side set going has ended, so that none of it falls into the other
// side's time: the store's own, the queue of the project file's connection (the checkpoint
// after the last write, the window reads), and the column orders the edits set following or
// building on pools of their own. Work that ends may set more going (a window read asks the
// orders to follow, a finished read is taken in by the event loop), so the waits go round
// until one finds nothing left.
void waitForQuiet(SpreadsheetStore& store)
{
    do {
        runEventLoopUntil([&store] { return quiet(store); });
        waitForFileWrites(store);
        SheetSortIndexes::shared().waitForBuilds();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (!quiet(store));
}

// Pastes into the store and runs its event loop until `done` and all the work it set going
// has ended.
Timed pasteUntil(SpreadsheetStore& store, const QList<QStringList>& rows, const std::function<bool()>& done)
{
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = BenchMeasures::processCpuSeconds();
    const double systemStarted = BenchMeasures::processSystemCpuSeconds();
    store.editing().paste(rows, ViewCell(2, 1));
    runEventLoopUntil([&] { return done() && settled(store); });
    waitForQuiet(store);
    return { std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
        BenchMeasures::processCpuSeconds() - cpuStarted, BenchMeasures::processSystemCpuSeconds() - systemStarted };
}

// Which sides an iteration runs: both in turn, or one alone (its process's only work, when
// the run selects that one row).
enum class Sides { both = 0, pasteAlone = 1, pasteWithPass = 2 };

void PasteThenPassThroughStore(benchmark::State& state)
{
    // Made once per mode and size: a store made again would be a second window on the same
    // project.
    const bool withWriter = state.range(0) == 1;
    const qint64 records = state.range(1);
    const auto sides = Sides(state.range(2));
    const bool runsAlone = sides != Sides::pasteWithPass;
    const bool runsWithPass = sides != Sides::pasteAlone;
    // Kept for the whole process: a store destroyed by the statics' teardown, after the
    // application object, would crash the run at exit.
    static auto& made = *new std::map<std::tuple<bool, qint64, Sides>,
        std::pair<std::unique_ptr<OpenStore>, std::unique_ptr<OpenStore>>>;
    auto& stores = made[{ withWriter, records, sides }];
    if (runsAlone && !stores.first)
        stores.first = openStore(false, withWriter, records);
    if (runsWithPass && !stores.second)
        stores.second = openStore(true, withWriter, records);
    SpreadsheetStore* alone = stores.first ? stores.first->store.get() : nullptr;
    SpreadsheetStore* withPass = stores.second ? stores.second->store.get() : nullptr;
    const qint64 lastRow = pastedRecords + 1;
    // One round of both sides: the times of each side's paste.
    const auto round = [&](int iteration) -> std::optional<std::pair<Timed, Timed>> {
        const QList<QStringList> rows = pastedRows(iteration);
        const QString lastPasted = rows.constLast().constFirst();
        const QString lastWritten = lastWrittenOf(iteration);
        const auto pastedInto = [&lastPasted, lastRow](SpreadsheetStore& store) {
            return store.workbook().activeSheet().rawValue(lastRow, 1) == lastPasted;
        };
        const auto pasteAlone
            = [&] { return pasteUntil(*alone, rows, [&] { return pastedInto(*alone) && !alone->isDirty(); }); };
        const auto pasteWithPass = [&] {
            return pasteUntil(*withPass, rows, [&] {
                return pastedInto(*withPass)
                    && withPass->workbook().activeSheet().rawValue(lastRow, writtenField) == lastWritten
                    && !withPass->isDirty();
            });
        };
        // Turn about, so that neither side always follows the other's leftovers.
        Timed a;
        Timed b;
        if (iteration % 2 == 1) {
            if (runsAlone)
                a = pasteAlone();
            if (runsWithPass)
                b = pasteWithPass();
        } else {
            if (runsWithPass)
                b = pasteWithPass();
            if (runsAlone)
                a = pasteAlone();
        }
        if ((alone && alone->alertMessage()) || (withPass && withPass->alertMessage()))
            return std::nullopt;
        return std::pair { a, b };
    };
    // A round before the timed ones: a table's first paste also builds its column orders once
    // (about as much again as a paste at 100,000 records), which no later paste repeats.
    if (!round(0)) {
        state.SkipWithError("a paste failed");
        return;
    }
    Timed pasteTotal;
    Timed passTotal;
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        const std::optional<std::pair<Timed, Timed>> times = round(iteration);
        if (!times) {
            state.SkipWithError("a paste failed");
            return;
        }
        const auto& [a, b] = *times;
        pasteTotal.wall += a.wall;
        pasteTotal.cpu += a.cpu;
        pasteTotal.systemCpu += a.systemCpu;
        passTotal.wall += b.wall;
        passTotal.cpu += b.cpu;
        passTotal.systemCpu += b.systemCpu;
    }
    // The history is part of what is measured: the last write must be in it.
    if (withPass) {
        const QList<AutomationRunLogItem> kept = withPass->automations().automationRunLog(std::nullopt, 1200);
        const std::optional<QString> lastWritten = lastWrittenOf(iteration);
        const bool lastWriteKept = std::any_of(kept.cbegin(), kept.cend(),
            [&lastWritten](const AutomationRunLogItem& item) { return item.newRawValue == lastWritten; });
        if (!lastWriteKept) {
            state.SkipWithError("the run history was not written");
            return;
        }
    }
    const double iterations = double(state.iterations());
    // The kernel's share (the file's pages written and read) is included in the CPU times.
    if (runsAlone) {
        state.counters["paste_ms"] = benchmark::Counter(pasteTotal.wall * 1e3 / iterations);
        state.counters["paste_cpu_ms"] = benchmark::Counter(pasteTotal.cpu * 1e3 / iterations);
        state.counters["paste_sys_ms"] = benchmark::Counter(pasteTotal.systemCpu * 1e3 / iterations);
    }
    if (runsWithPass) {
        state.counters["paste_and_pass_ms"] = benchmark::Counter(passTotal.wall * 1e3 / iterations);
        state.counters["paste_and_pass_cpu_ms"] = benchmark::Counter(passTotal.cpu * 1e3 / iterations);
        state.counters["paste_and_pass_sys_ms"] = benchmark::Counter(passTotal.systemCpu * 1e3 / iterations);
        state.counters["undo_steps"] = benchmark::Counter(double(withPass->undoStack().size()));
    }
    if (runsAlone && runsWithPass) {
        state.counters["pass_vs_paste"] = benchmark::Counter((passTotal.wall - pasteTotal.wall) / pasteTotal.wall);
        state.counters["pass_vs_paste_cpu"] = benchmark::Counter((passTotal.cpu - pasteTotal.cpu) / pasteTotal.cpu);
    }
}
BENCHMARK(PasteThenPassThroughStore)
    ->ArgNames({ "history_writer", "records", "sides" })
    ->Args({ 0, pastedRecords, 0 })
    ->Args({ 1, pastedRecords, 0 })
    ->Args({ 1, 10000, 0 })
    ->Args({ 1, 100000, 0 })
    ->Args({ 1, 10000, 1 })
    ->Args({ 1, 10000, 2 })
    ->Args({ 1, 100000, 1 })
    ->Args({ 1, 100000, 2 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// The pass alone, on the engine's thread's share of the work: one request over every pasted
// row of the workbook an in-memory paste left.
void PassInMemory(benchmark::State& state)
{
    const SpreadsheetSheet table = passBenchTable();
    const Workbook before(1, QStringLiteral("Bench"), { table }, 0, passBenchAutomations(table), {});
    QList<CellValueEditDescriptor> paste;
    QList<CellAddress> addresses;
    for (qint64 row = 2; row <= pastedRecords + 1; ++row) {
        for (qint64 column = 1; column <= pastedFields; ++column) {
            const CellAddress address(row, column);
            paste.append(CellValueEditDescriptor { address, QStringLiteral("pasted %1 %2").arg(row).arg(column),
                table.recordID(row), table.fieldID(column) });
            addresses.append(address);
        }
    }
    Workbook pasted = before;
    TableEditEngine::applyCellValues(paste, pasted, FormulaEvaluationContext::empty());
    AutomationPassRequest request;
    request.projectID = QUuid::createUuid();
    request.workbook = pasted;
    request.beforeSheet = table;
    request.changedAddresses = addresses;
    request.triggerIndex = ChangedCellAutomationTriggerIndex::fromAutomations(pasted.automations());
    const AutomationPass pass({}, [](const AutomationAction&) { return false; });
    qint64 applied = 0;
    for (auto _ : state) {
        const std::optional<AutomationPassResult> result = pass.run(request);
        applied = 0;
        for (const AutomationPassTriggerOutcome& outcome : result->outcomes)
            applied += outcome.summary.appliedCount;
    }
    state.counters["applied_steps"] = double(applied);
}
BENCHMARK(PassInMemory)->Unit(benchmark::kMillisecond);

// The run history of one 500-record chunk of the pass (its events' snapshots, two rows an
// event) written into a stored project with the automations, as the writer writes it: one
// transaction, then the cut back to the newest rows. us_per_row is the cost of one row.
void HistoryWriteOfAChunk(benchmark::State& state)
{
    const SpreadsheetSheet table = passBenchTable();
    const Workbook before(1, QStringLiteral("History"), { table }, 0, passBenchAutomations(table), {});
    const QUuid projectID = BenchProjects::repository().createProject(before);
    QList<CellValueEditDescriptor> paste;
    QList<CellAddress> addresses;
    for (qint64 row = 2; row <= 501; ++row) {
        for (qint64 column = 1; column <= pastedFields; ++column) {
            const CellAddress address(row, column);
            paste.append(CellValueEditDescriptor { address, QStringLiteral("pasted %1 %2").arg(row).arg(column),
                table.recordID(row), table.fieldID(column) });
            addresses.append(address);
        }
    }
    Workbook pasted = before;
    TableEditEngine::applyCellValues(paste, pasted, FormulaEvaluationContext::empty());
    AutomationPassRequest request;
    request.projectID = projectID;
    request.workbook = pasted;
    request.beforeSheet = table;
    request.changedAddresses = addresses;
    request.triggerIndex = ChangedCellAutomationTriggerIndex::fromAutomations(pasted.automations());
    // In UTC, as the store's requests are: a local time would be converted for every run.
    request.startedAt = QDateTime::currentDateTimeUtc();
    const AutomationPass pass({}, [](const AutomationAction&) { return false; });
    const std::optional<AutomationPassResult> result = pass.run(request);
    const QList<AutomationRunHistorySnapshot> runs = AutomationPassApplier::historyRuns(*result);
    qint64 rows = 0;
    for (const AutomationRunHistorySnapshot& run : runs)
        rows += run.summary.results.size();
    double seconds = 0;
    for (auto _ : state)
        seconds
            += BenchMeasures::secondsOf([&] { AutomationRunHistoryWriter::record(BenchProjects::repository(), runs); });
    state.counters["rows"] = double(rows);
    state.counters["us_per_row"] = seconds * 1e6 / (double(rows) * double(state.iterations()));
}
BENCHMARK(HistoryWriteOfAChunk)->Unit(benchmark::kMillisecond);

} // namespace
