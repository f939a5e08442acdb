// Project writes of the generated 10-field table, each beside its baseline in the same
// iteration (counters ours_ms, baseline_ms, ratio = ours / baseline):
//  - creating a project from the table, against the raw insert of the same rows into the
//    same schema (RawProjectFile); also, reported only, the whole road from the CSV file
//    (read, parse, build, create) against the sqlite3 shell's .import and LibreOffice's
//    conversion of the same file to XLSX (skipped when a program is missing);
//  - the full save of an existing project, against the same raw insert: of the project as it
//    was loaded (its rows already hold every cell), and with every cell changed;
//  - a batch write of 10,000 cells, beside a raw UPDATE of the same cells;
//  - one incremental save of one cell, beside a raw UPDATE of that cell;
//  - the check of every foreign key of the file that a new project's write ends with, beside
//    SQLite's own PRAGMA foreign_key_check, both reading the stored project.
// The last two must stay flat in the table size: they also show target_ms and vs_smallest.
// The 1,000,000-record cases are registered only with ZAVOVOZ_BENCH_MILLION=1 in the
// environment; pick cases with --benchmark_filter (for example BM_BatchWrite).

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/ExternalConverters.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Support/UuidText.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <functional>

using namespace zavovoz;

namespace {

ProjectRepository& repository() { return BenchProjects::repository(); }

QString csvFile(qint64 records)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table-%1.csv").arg(records));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(BenchTable::csv(records));
    }
    return path;
}

// The file's whole road to a new project, as the import of a CSV file takes it.
QUuid createFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("unreadable CSV");
    Workbook workbook = DelimitedTextParser::makeTable(
        DelimitedTextParser::parse(QString::fromUtf8(file.readAll())), QStringLiteral("Bench"));
    return repository().createProject(workbook);
}

// Each iteration writes the raw baseline, then runs `write` (ours); `after` tidies up untimed.
void runAgainstRawWrite(benchmark::State& state, const std::function<void()>& write, const std::function<void()>& after)
{
    const qint64 records = state.range(0);
    const RawProjectFile& raw = BenchProjects::rawFile(records);
    const QString baselinePath = BenchProjects::scratchPath(QStringLiteral("raw-%1").arg(records));
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += BenchMeasures::secondsOf([&] { raw.write(baselinePath, QUuid::createUuid()); });
        const double seconds = BenchMeasures::secondsOf(write);
        ours += seconds;
        state.SetIterationTime(seconds);
        after();
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    state.counters["cells"] = double(raw.cellRowCount());
}

void BM_CreateProject(benchmark::State& state)
{
    const Workbook& workbook = BenchProjects::workbook(state.range(0));
    QUuid created;
    runAgainstRawWrite(
        state, [&] { created = repository().createProject(workbook); }, [&] { repository().deleteProject(created); });
}

void BM_CreateProjectFromCSVFile(benchmark::State& state)
{
    const QString path = csvFile(state.range(0));
    QTemporaryDir officeOutput;
    double ours = 0;
    double sqliteShell = 0;
    double office = 0;
    for (auto _ : state) {
        QUuid created;
        const double seconds = BenchMeasures::secondsOf([&] { created = createFromFile(path); });
        ours += seconds;
        state.SetIterationTime(seconds);
        repository().deleteProject(created);
        sqliteShell += ExternalConverters::sqliteShellImportSeconds(path).value_or(0);
        office += ExternalConverters::officeConversionSeconds(path, QStringLiteral("xlsx"), officeOutput.path())
                      .value_or(0);
    }
    const double iterations = double(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / iterations;
    state.counters["sqlite3_import_ms"] = sqliteShell * 1e3 / iterations;
    state.counters["office_xlsx_ms"] = office * 1e3 / iterations;
    state.counters["vs_sqlite3_import"] = sqliteShell > 0 ? ours / sqliteShell : 0;
    state.counters["vs_office_xlsx"] = office > 0 ? ours / office : 0;
    state.SetLabel(QStringLiteral("%1 MB CSV; 0 means the program is missing")
                       .arg(double(QFile(path).size()) / 1e6, 0, 'f', 1)
                       .toStdString());
}

void BM_FullSaveExistingProject(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const Workbook& loaded = BenchProjects::loaded(state.range(0));
    runAgainstRawWrite(
        state, [&] { repository().saveWorkbookFully(loaded, stored.projectID, {}); }, [] {});
}

// Every cell holds another record's value, so the save changes every cell row of the file.
void BM_FullSaveEveryCellChanged(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const StoredBenchProject& stored = BenchProjects::stored(records);
    const Workbook& loaded = BenchProjects::loaded(records);
    Workbook changed = loaded;
    SpreadsheetSheet& table = changed.mutableSheets()[0];
    for (qint64 record = 0; record < records; ++record) {
        for (int field = 1; field <= BenchTable::fieldCount; ++field) {
            table.mutableCells()[CellAddress(table.firstRecordRow() + record, field)]
                = Cell::fromRawValue(BenchTable::cellText((record + 1) % records, field, records));
        }
    }
    runAgainstRawWrite(
        state, [&] { repository().saveWorkbookFully(changed, stored.projectID, {}); },
        [&] { repository().saveWorkbookFully(loaded, stored.projectID, {}); });
}

// 10,000 cells over distinct records, every field, a new value each run.
QList<TableCellValueWrite> batchWrites(const Workbook& workbook, qint64 records, int run)
{
    const SpreadsheetSheet& table = workbook.sheets().at(0);
    QList<TableCellValueWrite> writes;
    writes.reserve(10000);
    for (qint64 i = 0; i < 10000; ++i)
        writes.append({ table.recordIDs().at((i * 7) % records), table.fieldIDs().at(i % BenchTable::fieldCount),
            QStringLiteral("%1.%2").arg(i).arg(run) });
    return writes;
}

void BM_BatchWrite10000Cells(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const StoredBenchProject& stored = BenchProjects::stored(records);
    int run = 0;
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const QList<TableCellValueWrite> writes = batchWrites(stored.workbook(), records, ++run);
        baseline += BenchMeasures::secondsOf([&] { RawProjectFile::updateCells(stored.path, writes); });
        // The road the table edit engine takes: the project's connection, on its actor.
        const double seconds = BenchMeasures::secondsOf(
            [&] { repository().applyCellValueWritesAsync(writes, stored.projectID).waitForFinished(); });
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("batch"), ours, 50);
}

void BM_IncrementalSaveOneCell(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const StoredBenchProject& stored = BenchProjects::stored(records);
    Workbook& workbook = BenchProjects::loaded(records);
    const SpreadsheetSheet& table = workbook.sheets().at(0);
    const CellAddress address(table.firstRecordRow() + records / 2, 3);
    ProjectDirtySet dirty;
    dirty.tableID = table.id();
    dirty.changedCells = { address };
    int edit = 0;
    const auto save = [&] {
        const QString value = QStringLiteral("Edit %1").arg(++edit);
        workbook.mutableSheets()[0].mutableCells()[address] = Cell::fromRawValue(value);
        const double seconds
            = BenchMeasures::secondsOf([&] { repository().saveWorkbook(workbook, stored.projectID, dirty); });
        return std::pair(value, seconds);
    };
    // An open project already has its connection (its first window was read through it), so
    // the first save, which opens it, is left out of the figures.
    save();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const auto [value, seconds] = save();
        ours += seconds;
        state.SetIterationTime(seconds);
        baseline += BenchMeasures::secondsOf([&] {
            RawProjectFile::updateCells(stored.path,
                { { table.recordIDs().at(records / 2), table.fieldIDs().at(2), value + QStringLiteral(" raw") } });
        });
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("incremental save"), ours, 5);
}

void BM_WholeFileKeyCheck(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    SqliteConnection connection = SqliteConnection::openExisting(stored.path);
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += BenchMeasures::secondsOf(
            [&] { connection.queryFirst(QStringLiteral("PRAGMA foreign_key_check"), {}, [](const SqliteRow&) {}); });
        const double seconds = BenchMeasures::secondsOf([&] { connection.checkForeignKeys(); });
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
}

} // namespace

BENCHMARK(BM_CreateProject)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateProjectFromCSVFile)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSaveExistingProject)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSaveEveryCellChanged)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchWrite10000Cells)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFileKeyCheck)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalSaveOneCell)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
