// First windows of a large table (unsorted, sorted, filtered, with linked-record fields) read
// straight from the repository, on real project files. The batch write of cells is in
// ProjectWriteBench.

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/UuidText.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <tuple>

using namespace zavovoz;

namespace {

// Fills project files with known rows through direct SQL, then times how long
// ProjectRepository::loadTableDataWindow takes to return the start of a table. The benchmarks go
// through runWindow, which gets its data from project(); that builds one project per size, link
// and cache setting on first use and keeps it until the program ends. The reads use the same
// connection that wrote the rows, so a cache setting made while building still holds in the timed
// loop. main sets up Qt and then hands over to the benchmark library.
constexpr int fieldCount = 10;
// With linked set, this many fields at the end become links: 10 - 3 = 7, so fields 7, 8 and 9.
constexpr int linkedFieldCount = 3;

// Member order matters: members are destroyed from last to first, so the database closes before
// the repository goes, and the folder with the files is removed after both. The id lists keep
// insertion order, so fieldIDs[f] and recordIDs[r] match the loop indexes in buildProject.
struct BenchProject {
    QTemporaryDir folder;
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<ProjectDatabase> database;
    QUuid projectID = QUuid::createUuid();
    QUuid tableID = QUuid::createUuid();
    QList<QUuid> fieldIDs;
    QList<QUuid> recordIDs;
};

// The order serves as both name and order_index, so order 6 gives the field "F6". Without options,
// options_json is stored as NULL.
void insertField(SqliteConnection& connection, const QUuid& id, const QUuid& table, int order, SheetColumnType type,
    const std::optional<QString>& options = std::nullopt)
{
    connection.execute(QStringLiteral("INSERT INTO fields (id, table_id, name, field_type, order_index, options_json, "
                                      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
        { SqlValue::uuid(id), SqlValue::uuid(table), SqlValue(QStringLiteral("F%1").arg(order)),
            SqlValue(rawValue(type)), SqlValue(double(order)), SqlValue::optionalText(options) });
}

// Fields 0-4 text, 5-7 number, 8 date, 9 boolean; with `linked`, fields 7-9 are linked-record
// fields to a table of 1,000 named records, two links each.
std::unique_ptr<BenchProject> buildProject(int records, bool linked, bool largeCache)
{
    auto project = std::make_unique<BenchProject>();
    project->repository = std::make_unique<ProjectRepository>(
        ProjectRepository::Location::libraryFile, project->folder.filePath(QStringLiteral("Library/library.db")));
    const QString path = project->repository->projectsDirectory() + QLatin1Char('/')
        + UuidText::format(project->projectID) + QStringLiteral("/project.db");
    project->database = std::make_unique<ProjectDatabase>(project->repository->openProjectDatabase(path));
    // Enters the project in the library under the same id and path as the file just opened. The
    // timed reads do not go through this row; they use the project's connection directly.
    project->repository->withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("INSERT INTO projects (id, name, db_path, created_at, updated_at) "
                                       "VALUES (?, 'Bench', ?, 0, 0)"),
            { SqlValue::uuid(project->projectID), SqlValue(path) });
    });
    SqliteConnection& connection = project->database->connection();
    const QUuid targetTable = QUuid::createUuid();
    // One transaction around all the inserts. Without it SQLite would commit after each statement,
    // and a table of 100,000 records needs over a million of them.
    ProjectRepository::withImmediateTransaction(connection, [&](SqliteConnection& c) {
        c.execute(QStringLiteral("INSERT INTO project_meta (id, schema_version, name, created_at, updated_at) "
                                 "VALUES (?, 5, 'Bench', 0, 0)"),
            { SqlValue::uuid(project->projectID) });
        for (const QUuid& table : { project->tableID, targetTable })
            c.execute(QStringLiteral("INSERT INTO app_tables (id, name, order_index, created_at, updated_at) "
                                     "VALUES (?, 'T', 0, 0, 0)"),
                { SqlValue::uuid(table) });
        // The name field of the target table comes first, because the options of the linked fields
        // below carry its id as displayFieldID.
        const QUuid targetName = QUuid::createUuid();
        insertField(c, targetName, targetTable, 0, SheetColumnType::text);
        for (int f = 0; f < fieldCount; ++f) {
            const QUuid id = QUuid::createUuid();
            project->fieldIDs.append(id);
            // Tested before the types by position, so with links fields 7, 8 and 9 lose their
            // number, date and boolean types. The row loop below repeats this condition and must
            // agree with it.
            const bool isLink = linked && f >= fieldCount - linkedFieldCount;
            const SheetColumnType type = isLink ? SheetColumnType::linkedRecord
                : f < 5                         ? SheetColumnType::text
                : f < 8                         ? SheetColumnType::number
                : f == 8                        ? SheetColumnType::date
                                                : SheetColumnType::boolean;
            // The order is f + 1, so field 0 has order_index 1 and field 5, the first number
            // field, has 6.
            insertField(c, id, project->tableID, f + 1, type,
                isLink ? std::optional<QString>(QStringLiteral("{\"linkedRecord\":{\"allowsMultiple\":true,"
                                                               "\"displayFieldID\":\"%1\"}}")
                                                    .arg(UuidText::format(targetName)))
                       : std::nullopt);
        }
        // The three statements are prepared once and used again for each row. Each use is bind,
        // step, reset, which leaves the statement ready for the next bind.
        SqliteStatement record(c.handle(),
            QStringLiteral("INSERT INTO records (id, table_id, order_index, created_at, "
                           "updated_at) VALUES (?, ?, ?, 0, 0)"));
        SqliteStatement cell(c.handle(),
            QStringLiteral("INSERT INTO cells (id, table_id, record_id, field_id, raw_value, "
                           "typed_text, typed_number, typed_date_ms, typed_bool, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"));
        SqliteStatement link(c.handle(),
            QStringLiteral("INSERT INTO record_links (id, source_field_id, "
                           "source_record_id, target_record_id, order_index, "
                           "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, 0)"));
        // The 1,000 targets are written even when linked is false, so both kinds of project hold
        // the same second table. Their ids are kept for the links below.
        QList<QUuid> targets;
        for (int t = 0; t < 1000; ++t) {
            const QUuid id = UuidText::createOrdered();
            targets.append(id);
            record.bindAll({ SqlValue::uuid(id), SqlValue::uuid(targetTable), SqlValue(double(t)) });
            record.step();
            record.reset();
            const QString name = QStringLiteral("Target %1").arg(t);
            cell.bindAll({ SqlValue::uuid(UuidText::createOrdered()), SqlValue::uuid(targetTable), SqlValue::uuid(id),
                SqlValue::uuid(targetName), SqlValue(name), SqlValue(name), SqlValue::null(), SqlValue::null(),
                SqlValue::null() });
            cell.step();
            cell.reset();
        }
        for (int r = 0; r < records; ++r) {
            const QUuid id = UuidText::createOrdered();
            project->recordIDs.append(id);
            record.bindAll({ SqlValue::uuid(id), SqlValue::uuid(project->tableID), SqlValue(double(r)) });
            record.step();
            record.reset();
            for (int f = 0; f < fieldCount; ++f) {
                const QUuid& field = project->fieldIDs[f];
                if (linked && f >= fieldCount - linkedFieldCount) {
                    for (int k = 0; k < 2; ++k) {
                        // Spreads the links over the targets: record 1, field 7 gives 7 + 91 = 98
                        // for the first link and 129 for the second. The two lie 31 apart modulo
                        // 1,000, so a cell never links twice to one target.
                        link.bindAll(
                            { SqlValue::uuid(UuidText::createOrdered()), SqlValue::uuid(field), SqlValue::uuid(id),
                                SqlValue::uuid(targets[(r * 7 + f * 13 + k * 31) % 1000]), SqlValue(double(k)) });
                        link.step();
                        link.reset();
                    }
                    // A linked field gets rows in record_links only and no cell row. With 100,000
                    // records that makes 600,000 links and 700,000 cells.
                    continue;
                }
                // The four ids come first; each branch below must add exactly five values, in the
                // order raw_value, typed_text, typed_number, typed_date_ms, typed_bool, to fill
                // the nine placeholders.
                QList<SqlValue> values { SqlValue::uuid(UuidText::createOrdered()), SqlValue::uuid(project->tableID),
                    SqlValue::uuid(id), SqlValue::uuid(field) };
                if (f < 5) {
                    // Multiplying by 7919 shuffles the numbers so that text order differs from
                    // record order. For the sizes used here it shares no factor with the record
                    // count, so each number from 0 to records - 1 comes up once; with 10,000
                    // records, record 2 gets 5838.
                    const QString text = QStringLiteral("value %1 of record %2").arg(f).arg((r * 7919) % records);
                    values << SqlValue(text) << SqlValue(text) << SqlValue::null() << SqlValue::null()
                           << SqlValue::null();
                } else if (f < 8) {
                    const double number = double((r * 104729 + f) % 100003);
                    values << SqlValue(QString::number(number)) << SqlValue(QString::number(number)) << SqlValue(number)
                           << SqlValue::null() << SqlValue::null();
                } else if (f == 8) {
                    // One day is 86,400,000 ms, so record 1 gets 1704153600000, and the days start
                    // over after 3,650 records. The cast comes before the multiplication because
                    // the product does not fit in an int.
                    const qint64 day = 1704067200000 + qint64(r % 3650) * 86400000;
                    values << SqlValue(QStringLiteral("2024-01-01")) << SqlValue(QStringLiteral("2024-01-01"))
                           << SqlValue::null() << SqlValue(day) << SqlValue::null();
                } else {
                    values << SqlValue(QStringLiteral("yes")) << SqlValue(QStringLiteral("yes")) << SqlValue::null()
                           << SqlValue::null() << SqlValue(r % 2);
                }
                cell.bindAll(values);
                cell.step();
                cell.reset();
            }
        }
    });
    // Runs after the rows are in, since it stores statistics about the tables and indexes as they
    // are now, and SQLite's planner uses them to choose its indexes.
    connection.executeScript(QStringLiteral("ANALYZE"));
    // The connection's default page cache (2 MB) holds less than the record index of a large
    // table; this variant shows the window with the whole index cached.
    if (largeCache)
        connection.executeScript(QStringLiteral("PRAGMA cache_size = -262144"));
    return project;
}

BenchProject& project(int records, bool linked, bool largeCache = false)
{
    static std::map<std::tuple<int, bool, bool>, std::unique_ptr<BenchProject>> projects;
    auto& entry = projects[{ records, linked, largeCache }];
    if (!entry)
        entry = buildProject(records, linked, largeCache);
    return *entry;
}

// The project is fetched before the loop, so building it is never timed. The arguments 0 and 320
// are fixed here, so the benchmarks differ only in size, rules, links and cache.
void runWindow(benchmark::State& state, bool linked, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, bool largeCache = false)
{
    BenchProject& p = project(int(state.range(0)), linked, largeCache);
    for (auto _ : state) {
        TableDataWindow window
            = ProjectRepository::loadTableDataWindow(p.tableID, filters, sorts, 0, 320, p.database->connection());
        benchmark::DoNotOptimize(window);
    }
}

void BM_FirstWindowUnsorted(benchmark::State& state) { runWindow(state, false, {}, {}); }

void BM_FirstWindowUnsortedLargeCache(benchmark::State& state) { runWindow(state, false, {}, {}, true); }

void BM_FirstWindowSorted(benchmark::State& state)
{
    // Counted from 1 like order_index, column 6 is field 5, the first number field.
    runWindow(state, false, {}, { ViewSortRule { QUuid::createUuid(), 6, ViewSortDirection::descending } });
}

void BM_FirstWindowSortedText(benchmark::State& state)
{
    // Column 1 is field 0, whose texts all begin with "value 0 of record", so a comparison has to
    // pass that shared start before two values differ.
    runWindow(state, false, {}, { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::ascending } });
}

void BM_FirstWindowFiltered(benchmark::State& state)
{
    // The record number ends the text, so this matches the numbers that begin with 12. Of 100,000
    // records that is 12, 120 to 129, 1200 to 1299 and 12000 to 12999, or 1,111 matches.
    runWindow(state, false,
        { ViewFilterRule(QUuid::createUuid(), 1, ViewFilterOperation::contains, QStringLiteral("record 12")) }, {});
}

void BM_FirstWindowFilteredNumber(benchmark::State& state)
{
    // The limit is given as text, though the rule is aimed at a number field.
    runWindow(state, false,
        { ViewFilterRule(QUuid::createUuid(), 6, ViewFilterOperation::greaterThan, QStringLiteral("50000")) }, {});
}

void BM_FirstWindowLinked(benchmark::State& state) { runWindow(state, true, {}, {}); }

// A full run builds five projects: two sizes for each cache setting and one with links. The sorted
// and filtered cases use the default-cache projects again.
BENCHMARK(BM_FirstWindowUnsorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowUnsortedLargeCache)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowSorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowSortedText)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowFiltered)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowFilteredNumber)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowLinked)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// The application object is created first and lives through the whole run. Initialize then takes
// the benchmark library's own flags, such as --benchmark_filter, out of argc and argv.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
