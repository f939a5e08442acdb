// A project made from a CSV file of 100,000 records of ten fields through the store, as the
// start screen makes it: the time until the file's project is stored (the creation writer has
// written the project file and its library row) and until it is the window's open document, against the sqlite3
// shell's .import of the same file in the same run. Then the export of that table to CSV and
// to XLSX, from the store's open workbook until the export toast reports the file written.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/ExternalConverters.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Lifecycle/DocumentCreation.h"
#include "Store/Lifecycle/DocumentOpening.h"
#include "Store/Lifecycle/FileExport.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/StoreToasts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace zavovoz;

namespace {

constexpr qint64 recordCount = 100000;

struct BenchWindow {
    QTemporaryDir folder;
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
    QString csvPath;

    BenchWindow()
    {
        identity.setHasLoadedInitialCloudData(true);
        store = std::make_unique<SpreadsheetStore>(repository, false, identity);
        csvPath = folder.filePath(QStringLiteral("Records.csv"));
        QFile file(csvPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(BenchTable::csv(recordCount));
    }
};

BenchWindow& window()
{
    static BenchWindow* shared = new BenchWindow;
    return *shared;
}

bool runUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(600000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Leaves the window with no document and an empty library.
void closeAndDelete()
{
    SpreadsheetStore& store = *window().store;
    const std::optional<QUuid> id = store.activeProjectID();
    bool closed = false;
    store.closeActiveDocument([&](bool) { closed = true; });
    runUntil([&] { return closed; });
    if (id)
        window().repository.deleteProject(*id);
}

void BM_ProjectFromCSVFile(benchmark::State& state)
{
    BenchWindow& bench = window();
    SpreadsheetStore& store = *bench.store;
    const QUrl url = QUrl::fromLocalFile(bench.csvPath);
    const QString opened = QStringLiteral("Imported ") + QFileInfo(bench.csvPath).fileName();
    double stored = 0;
    double open = 0;
    double firstRows = 0;
    double sqliteShell = 0;
    for (auto _ : state) {
        std::optional<double> storedAt;
        QElapsedTimer timer;
        // The writer hands back the stored project's id, and the store names it at once.
        const QMetaObject::Connection progress
            = QObject::connect(&store, &SpreadsheetStore::activeProjectIDChanged, [&] {
                  if (store.activeProjectID() && !storedAt)
                      storedAt = double(timer.nsecsElapsed()) / 1e9;
              });
        timer.start();
        store.creation().importFileAsNewProject(url);
        runUntil([&] { return store.statusText() == opened && store.hasActiveDocument(); });
        const double openSeconds = double(timer.nsecsElapsed()) / 1e9;
        runUntil([&] { return store.activeTableDataWindow() && !store.activeTableDataWindow()->rows.isEmpty(); });
        firstRows += double(timer.nsecsElapsed()) / 1e9;
        QObject::disconnect(progress);
        state.SetIterationTime(openSeconds);
        open += openSeconds;
        stored += storedAt.value_or(openSeconds);
        state.PauseTiming();
        closeAndDelete();
        sqliteShell += ExternalConverters::sqliteShellImportSeconds(bench.csvPath).value_or(0);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["stored_ms"] = stored * 1e3 / iterations;
    state.counters["open_ms"] = open * 1e3 / iterations;
    state.counters["first_rows_ms"] = firstRows * 1e3 / iterations;
    state.counters["sqlite3_import_ms"] = sqliteShell * 1e3 / iterations;
    state.counters["stored_vs_sqlite3"] = sqliteShell > 0 ? stored / sqliteShell : 0;
    state.counters["open_vs_sqlite3"] = sqliteShell > 0 ? open / sqliteShell : 0;
    state.SetLabel(QStringLiteral("%1 MB CSV; sqlite3 0 means the program is missing")
                       .arg(double(QFile(bench.csvPath).size()) / 1e6, 0, 'f', 1)
                       .toStdString());
}
BENCHMARK(BM_ProjectFromCSVFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void exportTable(benchmark::State& state, FileExportStatus::Kind kind)
{
    BenchWindow& bench = window();
    SpreadsheetStore& store = *bench.store;
    store.opening().activateDocument(BenchTable::workbook(recordCount), std::nullopt, false);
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
