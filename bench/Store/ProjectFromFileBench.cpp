// A project made from a CSV file of 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1)
// 1,000,000 records of ten fields through the store, as the start screen makes it: the time
// until the file's project is stored (the creation writer has written the project file and its
// library row) and until it is the window's open document.
// In the same run, its floor: the raw prepared inserts of the same rows into the same schema in
// one transaction (RawProjectFile, rows prepared untimed), reported as ratio = open / floor;
// and, for reference, the sqlite3 shell's .import of the same file and the office suite's
// headless conversion of it to XLSX (soffice --convert-to xlsx), each timed in the same
// iteration. The counters also give the sizes of the project file and of the floor's file,
// which hold the same rows in the same schema, the project's bytes per cell, and the peak
// memory of one import in a process of its own (ImportPeakMemory) beside the office suite's
// peak in its conversions, and the settled peak (import_settled_peak_MiB), until the large
// table's column orders and texts are built as well. Then the export of the 100,000-record
// table to CSV and to XLSX, from the store's open workbook until the export toast reports the
// file written. The imports also give longest_block_ms: the longest the main thread was held
// until the first rows were in, by the call that starts the import, by one event or by the
// grid's picture of its rows, which a repaint asks for at every change; and the same import
// is measured at 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1) 1,000,000 records without
// the external programs.
// Last, the same file's table imported into an open library project that holds a small table,
// as the tables sidebar imports it: the time until the new table is the shown one with its first
// rows (shown_ms) and until its save has ended (saved_ms), with the longest main-thread block on
// the way and, in the label, the stages of the road it ran between (the progress title, or what
// the window holds when no progress is shown).

#include "BenchSupport/BenchEventLoop.h"
#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/ExternalConverters.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectLocation.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/FileExport.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Core/StoreServices.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

using namespace zavovoz;

namespace {

// The table the exports write.
constexpr qint64 recordCount = 100000;

struct BenchWindow {
    QTemporaryDir folder;
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;

    BenchWindow()
    {
        identity.setHasLoadedInitialCloudData(true);
        store = std::make_unique<SpreadsheetStore>(repository, false, identity);
    }

    // The CSV file of `records` records, written on first use; the import names its project
    // after the file, so every size has a folder of its own. It is made on a thread of its own:
    // the millions of small blocks it frees would otherwise wait in the main thread's heap, and
    // the first larger allocation of the measured import (whatever event makes it) would pay
    // for tidying them up, half a second at a million records.
    QString csvPath(qint64 records)
    {
        const QString path = folder.filePath(QStringLiteral("%1/Records.csv").arg(records));
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            std::thread writer([&] {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(BenchTable::csv(records));
            });
            writer.join();
        }
        return path;
    }
};

// A SQLite file with its write-ahead log, which holds pages not yet copied back.
double fileBytes(const QString& path)
{
    return double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size());
}

BenchWindow& window()
{
    static BenchWindow* shared = [] {
        // Never destroyed (the store outlives the benchmarks' own teardown), so its folders,
        // about a gigabyte a run, are removed as the process ends.
        auto* created = new BenchWindow;
        std::atexit([] {
            QDir(window().folder.path()).removeRecursively();
            if (const std::optional<QString>& root = window().repository.temporaryRootPath())
                QDir(*root).removeRecursively();
        });
        return created;
    }();
    return *shared;
}

MainThreadTimingApplication& heartbeat() { return *MainThreadTimingApplication::instance(); }

// What a repaint of the grid reads of the store: its picture of the rows, rebuilt when stale.
void paint(SpreadsheetStore& store)
{
    if (store.hasActiveDocument() && !store.workbook().sheets().isEmpty())
        heartbeat().timeCall([&] { store.visibleGrid().visibleGridCache(); });
}

// Waits as the application's event loop does; with a store, its grid is repainted after each
// turn.
bool runUntil(const std::function<bool()>& condition, SpreadsheetStore* painted = nullptr)
{
    return BenchEventLoop::runUntil(condition, std::chrono::minutes(10), std::chrono::milliseconds(5), [painted] {
        if (painted)
            paint(*painted);
    });
}

// Imports the CSV file as a new project of the window's store until its first rows are in;
// the time until the project is the open document, until its first rows, and the longest
// main-thread block on the way; or why it failed.
struct ImportTimes {
    double open = 0;
    double firstRows = 0;
    qint64 longestBlock = 0;
    std::optional<std::string> failure;
};

ImportTimes importFile(SpreadsheetStore& store, const QString& csvPath)
{
    const QUrl url = QUrl::fromLocalFile(csvPath);
    const QString opened = QStringLiteral("Imported ") + QFileInfo(csvPath).fileName();
    ImportTimes times;
    QElapsedTimer timer;
    heartbeat().reset();
    timer.start();
    // Shared: the creation may answer after a wait that gave up.
    auto created = std::make_shared<std::optional<bool>>();
    heartbeat().timeCall(
        [&] { store.creation().importFileAsNewProject(url, [created](bool made) { *created = made; }); });
    const auto failed = [&] { return created->has_value() && !**created; };
    const bool openedInTime
        = runUntil([&] { return failed() || (store.statusText() == opened && store.hasActiveDocument()); }, &store);
    if (failed() || !openedInTime) {
        times.failure = (failed() ? store.alertMessage().value_or(QStringLiteral("the import was refused"))
                                  : QStringLiteral("the project did not open"))
                            .toStdString();
        return times;
    }
    times.open = double(timer.nsecsElapsed()) / 1e9;
    runUntil([&] { return store.activeTableDataWindow() && !store.activeTableDataWindow()->rows.isEmpty(); }, &store);
    times.firstRows = double(timer.nsecsElapsed()) / 1e9;
    times.longestBlock = heartbeat().longestNanoseconds;
    return times;
}

// Leaves the window with no document and an empty library. The project's folder goes at once,
// as a delete from the start screen removes it, so that a run never holds more than one
// imported project (6 GB at a million records) on the disk.
void closeAndDelete(SpreadsheetStore& store, ProjectRepository& repository)
{
    const std::optional<QUuid> id = store.activeProjectID();
    bool closed = false;
    store.closeActiveDocument([&](bool) { closed = true; });
    runUntil([&] { return closed; });
    if (!id)
        return;
    const QString dbPath = repository.projectLocation(*id).dbPath;
    repository.deleteProject(*id);
    ProjectLibraryRows::removeProjectFolder(dbPath, repository.projectsDirectory());
    // Its connection's descriptors would keep the removed file's blocks taken.
    ProjectConnectionRegistry::dropIfStale(dbPath);
}

void closeAndDelete() { closeAndDelete(*window().store, window().repository); }

// The peak resident set of one import of `csvPath` in a process of its own, in KiB, until its
// first rows are in or, `settled`, until its table's indexes are built too; none when the driver
// is missing. A driver that fails (its reason on the standard error) gives the failure instead.
enum class ImportPeak { firstRows, settled };
struct ImportPeakRun {
    std::optional<qint64> kibibytes;
    bool failed = false;
};
ImportPeakRun importPeakKibibytes(const QString& csvPath, ImportPeak until)
{
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/ImportPeakMemory");
    if (!QFileInfo(driver).isExecutable())
        return {};
    QStringList arguments { QStringLiteral("--import"), csvPath };
    if (until == ImportPeak::settled)
        arguments.append(QStringLiteral("--settled"));
    const std::optional<ExternalConverters::Run> run = ExternalConverters::measuredRun(driver, arguments);
    return run ? ImportPeakRun { run->peakKibibytes } : ImportPeakRun { std::nullopt, true };
}

void BM_ProjectFromCSVFile(benchmark::State& state)
{
    BenchWindow& bench = window();
    SpreadsheetStore& store = *bench.store;
    const qint64 records = state.range(0);
    const QString csvPath = bench.csvPath(records);
    double stored = 0;
    double open = 0;
    double firstRows = 0;
    double sqliteShell = 0;
    double rawFloor = 0;
    double read = 0;
    double office = 0;
    int officeRuns = 0;
    qint64 officePeak = 0;
    double projectBytes = 0;
    qint64 longest = 0;
    const RawProjectFile& raw = BenchProjects::rawFile(records);
    const QString rawPath = BenchProjects::scratchPath(QStringLiteral("raw-import-floor-%1").arg(records));
    // The floor's file is as large as the project: it goes with this size's figures, however
    // they end, so that the next size has the room.
    struct RemovedAtEnd {
        QString folder;
        ~RemovedAtEnd() { QDir(folder).removeRecursively(); }
    } floorFolder { QFileInfo(rawPath).absolutePath() };
    for (auto _ : state) {
        // Each write starts with no other write's pages still going to the disk: the floor's
        // file stays while the deleted project's pages are simply dropped, which would favour
        // the floor.
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        std::optional<double> storedAt;
        std::optional<double> readAt;
        QElapsedTimer timer;
        // The writer hands back the stored project's id, and the store names it at once.
        const QMetaObject::Connection progress
            = QObject::connect(&store, &SpreadsheetStore::activeProjectIDChanged, [&] {
                  if (store.activeProjectID() && !storedAt)
                      storedAt = double(timer.nsecsElapsed()) / 1e9;
              });
        // The file is read when the progress turns to the project's creation.
        const QMetaObject::Connection readProgress
            = QObject::connect(&store.projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, [&] {
                  const auto& shown = store.projectLibrary().projectImportProgress();
                  if (shown && shown->recordCount && !readAt)
                      readAt = double(timer.nsecsElapsed()) / 1e9;
              });
        timer.start();
        const ImportTimes times = importFile(store, csvPath);
        QObject::disconnect(progress);
        QObject::disconnect(readProgress);
        if (times.failure) {
            state.SkipWithError(times.failure->c_str());
            closeAndDelete();
            return;
        }
        const double openSeconds = times.open;
        firstRows += times.firstRows;
        longest = std::max(longest, times.longestBlock);
        state.SetIterationTime(openSeconds);
        open += openSeconds;
        stored += storedAt.value_or(openSeconds);
        read += readAt.value_or(0);
        state.PauseTiming();
        if (const std::optional<QUuid> id = store.activeProjectID())
            projectBytes = fileBytes(bench.repository.projectLocation(*id).dbPath);
        closeAndDelete();
        sqliteShell += ExternalConverters::sqliteShellImportSeconds(csvPath).value_or(0);
        ::sync();
        if (const std::optional<ExternalConverters::Run> converted = ExternalConverters::officeConversion(
                csvPath, QStringLiteral("xlsx"), bench.folder.filePath(QStringLiteral("office")))) {
            office += converted->seconds;
            officePeak = std::max(officePeak, converted->peakKibibytes);
            ++officeRuns;
        }
        ::sync();
        rawFloor += BenchMeasures::secondsOf([&] { raw.write(rawPath, QUuid::createUuid()); });
        state.ResumeTiming();
    }
    ::sync();
    const ImportPeakRun peakRun = importPeakKibibytes(csvPath, ImportPeak::firstRows);
    const ImportPeakRun settledRun
        = peakRun.failed ? ImportPeakRun { std::nullopt, true } : importPeakKibibytes(csvPath, ImportPeak::settled);
    if (peakRun.failed || settledRun.failed) {
        state.SkipWithError("the import in a process of its own failed (its reason is on the standard error)");
        return;
    }
    const std::optional<qint64>& peak = peakRun.kibibytes;
    const std::optional<qint64>& settledPeak = settledRun.kibibytes;
    const double iterations = double(state.iterations());
    state.counters["read_ms"] = read * 1e3 / iterations;
    state.counters["stored_ms"] = stored * 1e3 / iterations;
    state.counters["open_ms"] = open * 1e3 / iterations;
    state.counters["first_rows_ms"] = firstRows * 1e3 / iterations;
    state.counters["sqlite3_import_ms"] = sqliteShell * 1e3 / iterations;
    state.counters["raw_insert_ms"] = rawFloor * 1e3 / iterations;
    state.counters["office_xlsx_ms"] = officeRuns > 0 ? office * 1e3 / officeRuns : 0;
    state.counters["open_vs_office"] = officeRuns > 0 ? open / iterations / (office / officeRuns) : 0;
    state.counters["project_MB"] = projectBytes / 1e6;
    state.counters["project_bytes_per_cell"] = projectBytes / double(records * BenchTable::fieldCount);
    state.counters["import_peak_MiB"] = double(peak.value_or(0)) / 1024;
    state.counters["import_settled_peak_MiB"] = double(settledPeak.value_or(0)) / 1024;
    state.counters["office_peak_MiB"] = double(officePeak) / 1024;
    state.counters["peak_vs_office"] = peak && officePeak > 0 ? double(*peak) / double(officePeak) : 0;
    state.counters["raw_file_MB"] = fileBytes(rawPath) / 1e6;
    state.counters["ratio"] = rawFloor > 0 ? open / rawFloor : 0;
    state.counters["longest_block_ms"] = double(longest) / 1e6;
    state.counters["stored_vs_raw"] = rawFloor > 0 ? stored / rawFloor : 0;
    state.counters["stored_vs_sqlite3"] = sqliteShell > 0 ? stored / sqliteShell : 0;
    state.counters["open_vs_sqlite3"] = sqliteShell > 0 ? open / sqliteShell : 0;
    state.SetLabel(QStringLiteral("%1 MB CSV; sqlite3, office or a peak 0 means the program is missing")
                       .arg(double(QFile(csvPath).size()) / 1e6, 0, 'f', 1)
                       .toStdString());
}
BENCHMARK(BM_ProjectFromCSVFile)
    ->Apply(BenchMeasures::flatSizes)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same import at each size, without the external programs.
void BM_ProjectFromCSVFileBySize(benchmark::State& state)
{
    BenchWindow& bench = window();
    SpreadsheetStore& store = *bench.store;
    const qint64 records = state.range(0);
    const QString csvPath = bench.csvPath(records);
    double open = 0;
    double firstRows = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        const ImportTimes times = importFile(store, csvPath);
        if (times.failure) {
            state.SkipWithError(times.failure->c_str());
            closeAndDelete();
            return;
        }
        state.SetIterationTime(times.open);
        open += times.open;
        firstRows += times.firstRows;
        longest = std::max(longest, times.longestBlock);
        state.PauseTiming();
        closeAndDelete();
        state.ResumeTiming();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["open_ms"] = open * 1e3 / iterations;
    state.counters["first_rows_ms"] = firstRows * 1e3 / iterations;
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_ProjectFromCSVFileBySize)
    ->Apply(BenchMeasures::flatSizes)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- a file's table imported into an open project ---

// A window of the application's own repository, as the application makes its project windows:
// its scheduler saves before a tick in the background, as the application's does, rather than at
// once on the main thread as a scratch repository's store does.
struct ProcessWindow {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    std::unique_ptr<SpreadsheetStore> store;

    ProcessWindow()
    {
        StoreServices services;
        services.processRepository = &repository;
        store = std::make_unique<SpreadsheetStore>(repository, false, window().identity, services);
    }
};

ProcessWindow& processWindow()
{
    static ProcessWindow* shared = [] {
        auto* created = new ProcessWindow;
        std::atexit([] {
            if (const std::optional<QString>& root = processWindow().repository.temporaryRootPath())
                QDir(*root).removeRecursively();
        });
        return created;
    }();
    return *shared;
}

// The open project the import joins: a library project of one small table, its whole workbook in.
std::optional<QUuid> openSmallProject(SpreadsheetStore& store, ProjectRepository& repository)
{
    Workbook small = BenchTable::workbook(20);
    small.setName(QStringLiteral("Small project"));
    const QUuid id = repository.createProject(small);
    bool answered = false;
    bool opened = false;
    store.opening().openProject(id, QStringLiteral("Opened project"), [&](bool done) {
        answered = true;
        opened = done;
    });
    runUntil([&] { return answered && (!opened || !store.opening().isFullWorkbookLoading()); });
    if (!opened)
        return std::nullopt;
    return id;
}

// The stage the import has reached, as the window shows it.
std::string tableImportStage(SpreadsheetStore& store, qsizetype tablesBefore)
{
    const std::optional<ProjectImportProgress>& shown = store.projectLibrary().tableImportProgress();
    if (shown)
        return shown->title.toStdString();
    if (store.workbook().sheets().size() <= tablesBefore)
        return "no progress, tables not added";
    return store.isDirty() ? "tables added, unsaved" : "tables added and saved";
}

struct TableImportTimes {
    double shown = 0;
    double saved = 0;
    qint64 longestBlock = 0;
    std::string longestPhase;
    std::optional<std::string> failure;
};

TableImportTimes importTablesIntoOpenProject(SpreadsheetStore& store, const QString& csvPath)
{
    TableImportTimes times;
    const qsizetype before = store.workbook().sheets().size();
    const auto added = [&] {
        const Workbook& workbook = store.workbook();
        return workbook.sheets().size() == before + 1 && workbook.activeSheetIndex() == before;
    };
    const auto shown = [&] {
        const std::optional<TableDataWindow> window = store.activeTableDataWindow();
        return added() && window && window->tableID == store.workbook().activeSheet().id() && !window->rows.isEmpty();
    };
    const auto saved = [&] { return added() && !store.projectLibrary().tableImportProgress() && !store.isDirty(); };
    const auto failed = [&] { return store.alertMessage().has_value(); };
    heartbeat().reset();
    heartbeat().setPhaseProbe([&] { return tableImportStage(store, before); });
    QElapsedTimer timer;
    timer.start();
    heartbeat().timeCall([&] { store.creation().importFile(QUrl::fromLocalFile(csvPath)); });
    const bool ended = runUntil(
        [&] {
            if (!times.shown && shown())
                times.shown = double(timer.nsecsElapsed()) / 1e9;
            return failed() || (times.shown > 0 && saved());
        },
        &store);
    times.saved = double(timer.nsecsElapsed()) / 1e9;
    times.longestBlock = heartbeat().longestNanoseconds;
    times.longestPhase = heartbeat().longestPhase;
    heartbeat().setPhaseProbe({});
    if (failed() || !ended)
        times.failure = store.alertMessage().value_or(QStringLiteral("the import did not end")).toStdString();
    return times;
}

void BM_TablesImportedIntoOpenProject(benchmark::State& state)
{
    ProcessWindow& bench = processWindow();
    SpreadsheetStore& store = *bench.store;
    const qint64 records = state.range(0);
    const QString csvPath = window().csvPath(records);
    double shown = 0;
    double saved = 0;
    qint64 longest = 0;
    std::string phase;
    for (auto _ : state) {
        state.PauseTiming();
        ::sync();
        const std::optional<QUuid> project = openSmallProject(store, bench.repository);
        state.ResumeTiming();
        if (!project) {
            state.SkipWithError("the small project did not open");
            return;
        }
        const TableImportTimes times = importTablesIntoOpenProject(store, csvPath);
        state.PauseTiming();
        store.setAlertMessage(std::nullopt);
        closeAndDelete(store, bench.repository);
        state.ResumeTiming();
        if (times.failure) {
            state.SkipWithError(times.failure->c_str());
            return;
        }
        state.SetIterationTime(times.saved);
        shown += times.shown;
        saved += times.saved;
        if (times.longestBlock > longest) {
            longest = times.longestBlock;
            phase = times.longestPhase;
        }
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["shown_ms"] = shown * 1e3 / iterations;
    state.counters["saved_ms"] = saved * 1e3 / iterations;
    state.counters["longest_block_ms"] = double(longest) / 1e6;
    state.SetLabel("longest block: " + phase);
}
BENCHMARK(BM_TablesImportedIntoOpenProject)
    ->Apply(BenchMeasures::flatSizes)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void exportTable(benchmark::State& state, FileExportStatus::Kind kind)
{
    BenchWindow& bench = window();
    SpreadsheetStore& store = *bench.store;
    store.opening().activateDocument(
        BenchTable::workbook(recordCount), std::nullopt, DocumentOpening::IntegrityRepair::run);
    const QString path = bench.folder.filePath(
        kind == FileExportStatus::Kind::csv ? QStringLiteral("out.csv") : QStringLiteral("out.xlsx"));
    for (auto _ : state) {
        QFile::remove(path);
        const double seconds = BenchMeasures::secondsOf([&] {
            store.fileExport().exportActiveTable(kind, QUrl::fromLocalFile(path));
            runUntil([&] {
                const auto& status = store.toasts().fileExportStatus();
                return status && status->phase == FileExportStatus::Phase::exported;
            });
        });
        state.SetIterationTime(seconds);
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["records"] = double(recordCount);
    closeAndDelete();
}

void BM_ExportTableAsCSV(benchmark::State& state) { exportTable(state, FileExportStatus::Kind::csv); }
void BM_ExportTableAsXLSX(benchmark::State& state) { exportTable(state, FileExportStatus::Kind::xlsx); }
BENCHMARK(BM_ExportTableAsCSV)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTableAsXLSX)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
