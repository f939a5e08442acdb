// Whole-project saves and loads of a table of 10 text and number fields, each against its
// baseline in the same run: the full save against raw prepared inserts of the same rows into
// the same schema in one transaction, the load against a raw SELECT of the same rows, and the
// incremental save of one edited cell at two table sizes.

#include "Persistence/ProjectRepository.h"
#include "Persistence/RowReaders.h"
#include "Persistence/TypedCellColumns.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QFile>
#include <QMap>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace zavovoz;

namespace {

// Times the repository's whole saves, loads and one-cell saves, and the plain SQLite work they are
// compared with, on workbooks built in memory. A benchmark first asks project() for its size,
// which builds, stores and reloads the workbook once and keeps it, so that this work stays outside
// the timed loops. The baselines take their rows or ids from the same reloaded workbook, so both
// sides handle the same data. All benchmarks share one repository, and the one-cell save edits the
// shared workbook in place.
constexpr int fieldCount = 10; // five text fields, then five number fields

// Columns count from 1, as in CellAddress: 1 to 5 are text, 6 to 10 number. cellText splits at the
// same column, so the two must change together.
SheetColumnType fieldType(int column) { return column <= 5 ? SheetColumnType::text : SheetColumnType::number; }

// The text depends only on record and column, so each build of a size gives the same cells. Record
// 3 gives "Item 3 of field 2" in column 2 and "21.5" in column 7 (3 * 7, then ".5").
QString cellText(int record, int column)
{
    return column <= 5 ? QStringLiteral("Item %1 of field %2").arg(record).arg(column)
                       : QStringLiteral("%1.5").arg(record * column);
}

Workbook tableWorkbook(int records)
{
    SpreadsheetSheet::CellMap cells;
    // One row more than the records, for the header: 100,000 records reserve 1,000,010 cells.
    cells.reserve(qsizetype(records + 1) * fieldCount);
    QMap<qint64, SheetColumnType> types;
    for (int c = 1; c <= fieldCount; ++c) {
        cells.insert(CellAddress(1, c), Cell::fromRawValue(QStringLiteral("Field %1 name").arg(c)));
        types.insert(c, fieldType(c));
    }
    // Row 1 holds the field names, so record r (from 0) sits in row r + 2. rawInsert looks cells
    // up by the same offset.
    for (int r = 0; r < records; ++r) {
        for (int c = 1; c <= fieldCount; ++c)
            cells.insert(CellAddress(r + 2, c), Cell::fromRawValue(cellText(r, c)));
    }
    SpreadsheetSheet sheet(UuidText::createOrdered(), "Rows", cells, records + 1, fieldCount, {}, types, {}, {}, {},
        true, {}, std::nullopt);
    return Workbook(1, "Bench", { sheet }, 0, {}, {});
}

struct BenchProject {
    Workbook workbook;
    QUuid id;
};

// The static is created on the first call and then shared. The ids that project() keeps belong to
// this one repository, so a second instance could not stand in for it.
ProjectRepository& repository()
{
    static ProjectRepository shared(ProjectRepository::Location::temporaryFolder);
    return shared;
}

// One stored project per size, created on first use.
BenchProject& project(int records)
{
    static QMap<int, BenchProject> projects;
    auto found = projects.find(records);
    if (found == projects.end()) {
        Workbook workbook = tableWorkbook(records);
        const QUuid id = repository().createProject(workbook);
        // Keeps the workbook as read back from the store, not the one built above, so the saves
        // and the baselines work with the record and field ids that the stored project has.
        found = projects.insert(records, BenchProject { repository().loadWorkbook(id), id });
    }
    return *found;
}

// The records and cells of the workbook, inserted row by row with two prepared statements.
void rawInsert(const Workbook& workbook, SqliteConnection& connection)
{
    // Reads only the first sheet, which is the only one tableWorkbook makes.
    const SpreadsheetSheet& sheet = workbook.sheets().at(0);
    const QString tableID = UuidText::format(sheet.id());
    const qint64 now = TimeStamps::nowMilliseconds();
    SqliteStatement record = connection.prepare(
        "INSERT INTO records (id, table_id, order_index, height, created_at, updated_at, deleted_at) "
        "VALUES (?, ?, ?, NULL, ?, ?, NULL)");
    SqliteStatement cell = connection.prepare(
        "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, typed_value_json, computed_value, "
        "ai_result_json, error_value, version, typed_text, typed_number, typed_date_ms, typed_bool, created_at, "
        "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, 1, ?, ?, ?, ?, ?, ?, NULL)");
    // The field ids are formatted once here, not once per cell: with 100,000 records the inner
    // loop runs 1,000,000 times.
    QList<QString> fieldIDs;
    for (const QUuid& id : sheet.fieldIDs())
        fieldIDs.append(UuidText::format(id));
    for (qsizetype r = 0; r < sheet.recordIDs().size(); ++r) {
        const QString recordID = UuidText::format(sheet.recordIDs().at(r));
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes before bindAll. On the first pass it has nothing to undo.
        record.reset();
        record.bindAll({ recordID, tableID, double(r), now, now });
        record.step();
        for (int c = 1; c <= fieldCount; ++c) {
            const auto found = sheet.cells().constFind(CellAddress(r + 2, c));
            // An address without a cell gets no row, so the row count follows the cells the sheet
            // holds.
            if (found == sheet.cells().cend())
                continue;
            const TypedCellColumns typed = TypedCellColumns::typedCellColumns(*found, fieldType(c), std::nullopt);
            cell.reset();
            // The 14 values fill the 14 placeholders in order; error_value, version and deleted_at
            // are literals in the SQL. The typed columns are computed inside the timed work, so
            // the baseline pays for them too.
            cell.bindAll({ UuidText::createOrderedText(), tableID, recordID, fieldIDs.at(c - 1), found->rawValue,
                SqlValue::null(), SqlValue::null(), SqlValue::null(), typed.typedTextValue(), typed.typedNumberValue(),
                typed.typedDateValue(), typed.typedBoolValue(), now, now });
            cell.step();
        }
    }
}

// A fresh project database with the schema and the table's table and field rows.
QString emptyProjectFile(const Workbook& workbook, int run)
{
    // The run number restarts at 0 on each call of the benchmark, so a file of that name may be
    // left from an earlier call. It is removed first, or the inserts would meet the same ids
    // again.
    const QString path = repository().projectsDirectory() + QStringLiteral("/raw-%1/project.db").arg(run);
    QFile::remove(path);
    ProjectDatabase database = repository().openProjectDatabase(path);
    const SpreadsheetSheet& sheet = workbook.sheets().at(0);
    database.connection().execute("INSERT INTO app_tables (id, name, created_at, updated_at) VALUES (?, 'Rows', 1, 1)",
        { UuidText::format(sheet.id()) });
    // Uses the workbook's own table and field ids, because the record and cell rows that rawInsert
    // adds refer to them.
    for (int c = 1; c <= fieldCount; ++c)
        database.connection().execute(
            "INSERT INTO fields (id, table_id, name, field_type, created_at, updated_at) VALUES (?, ?, 'F', ?, 1, 1)",
            { UuidText::format(sheet.fieldIDs().at(c - 1)), UuidText::format(sheet.id()), rawValue(fieldType(c)) });
    return path;
}

// Saves the unchanged workbook over the project it was loaded from. The counter leaves out the
// header row: 100,000 records report 1,000,000 cells.
void BM_FullSave(benchmark::State& state)
{
    BenchProject& stored = project(int(state.range(0)));
    for (auto _ : state)
        repository().saveWorkbookFully(stored.workbook, stored.id, {});
    state.counters["cells"] = double(state.range(0)) * fieldCount;
}

// Each iteration leaves one more project in the repository, so raising the iteration count also
// raises the disk space used.
void BM_FullSaveIntoNewProject(benchmark::State& state)
{
    const Workbook workbook = project(int(state.range(0))).workbook;
    for (auto _ : state)
        repository().createProject(workbook);
}

void BM_RawPreparedInserts(benchmark::State& state)
{
    const Workbook workbook = project(int(state.range(0))).workbook;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Creating the file and its table and field rows is untimed. The database object lives
        // until the end of the iteration, after the clock has resumed, so closing it is timed.
        ProjectDatabase database = repository().openProjectDatabase(emptyProjectFile(workbook, run++));
        state.ResumeTiming();
        ProjectRepository::withImmediateTransaction(
            database.connection(), [&](SqliteConnection& connection) { rawInsert(workbook, connection); });
    }
}

void BM_IncrementalOneCellSave(benchmark::State& state)
{
    BenchProject& stored = project(int(state.range(0)));
    ProjectDirtySet dirty;
    dirty.tableID = stored.workbook.sheets().at(0).id();
    // With 10,000 records this is row 5000, column 3, a text field in the middle of the table. The
    // dirty set names the same address that the loop edits; the two must match.
    const CellAddress address(int(state.range(0)) / 2, 3);
    dirty.changedCells = { address };
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The edit goes into the shared workbook through the reference, so memory keeps the value
        // that the save then writes. The counter makes the text differ from one iteration to the
        // next.
        stored.workbook.mutableSheets()[0].mutableCells()[address]
            = Cell::fromRawValue(QStringLiteral("Edit %1").arg(++edit));
        state.ResumeTiming();
        repository().saveWorkbook(stored.workbook, stored.id, dirty);
    }
}

// The second number in statm is the resident size in pages, here taken as 4096 bytes each: 25,000
// pages give 102,400,000 bytes. An unreadable file gives 0.
qint64 residentBytes()
{
    QFile status("/proc/self/statm");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

void BM_FullLoad(benchmark::State& state)
{
    const QUuid id = project(int(state.range(0))).id;
    double bytesPerCell = 0;
    for (auto _ : state) {
        // Hands free heap pages back to the system first. Otherwise the load could fill memory
        // that is already resident, and the growth measured below would come out too small.
        malloc_trim(0);
        const qint64 before = residentBytes();
        const Workbook loaded = repository().loadWorkbook(id);
        // Must be read while loaded is still alive. A growth of 200,000,000 bytes over 1,000,000
        // cells gives 200; a later iteration overwrites the figure.
        bytesPerCell = double(residentBytes() - before) / double(loaded.sheets().at(0).cells().size());
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytesPerCell"] = bytesPerCell;
}

void BM_RawSelect(benchmark::State& state)
{
    BenchProject& stored = project(int(state.range(0)));
    const QString path = repository().projectLocation(stored.id).dbPath;
    for (auto _ : state) {
        // Opened inside the loop, so the time includes opening the file as well as reading it.
        ProjectDatabase database = repository().openProjectDatabase(path);
        qint64 rows = 0;
        database.connection().query("SELECT id, table_id, order_index, created_at, updated_at FROM records "
                                    "WHERE table_id = ? AND deleted_at IS NULL ORDER BY order_index, id",
            { UuidText::format(stored.workbook.sheets().at(0).id()) }, [&](const SqliteRow& row) {
                benchmark::DoNotOptimize(row.text(0));
                ++rows;
            });
        database.connection().query(
            "SELECT id, table_id, record_id, field_id, raw_value, typed_value_json, computed_value, ai_result_json, "
            "error_value, version FROM cells WHERE table_id = ? AND deleted_at IS NULL",
            { UuidText::format(stored.workbook.sheets().at(0).id()) }, [&](const SqliteRow& row) {
                // Fetches the record id and the raw value of each row, so the text is really read;
                // the other selected columns are not converted.
                benchmark::DoNotOptimize(row.text(2));
                benchmark::DoNotOptimize(row.text(4));
                ++rows;
            });
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(BM_FullSave)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSaveIntoNewProject)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPreparedInserts)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
// No fixed iteration count here: one such save is short, so the library picks how many to run. The
// whole-table cases run once.
BENCHMARK(BM_IncrementalOneCellSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
