// The peak memory of making a project from a CSV file, beside the office suite's conversion of
// the same file: writes the generated 10-field table (100,000 records, or the count given) as
// a CSV file, then imports it through a store in a fresh child process of this program, as the
// start screen does, until the project is the window's open document with its first rows, and
// converts it with the office suite (soffice --convert-to xlsx). Prints each one's time and
// peak resident set (of the process and what it started), the ratio of the peaks, and the
// peak per cell of the file. The settled peak goes on until the large table's column orders and
// texts, which its views are answered from, are built as well.
//   ImportPeakMemory [RECORDS]
//   ImportPeakMemory --import CSV [--settled]   (the child: one import, then exit)
//   ImportPeakMemory --write CSV RECORDS   (only writes the file, for a profiler to run the child on)

#include "BenchSupport/BenchEventLoop.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/ExternalConverters.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace zavovoz;

namespace {

bool runUntil(const std::function<bool()>& condition)
{
    return BenchEventLoop::runUntil(condition, std::chrono::minutes(30));
}

enum class Until { firstRows, indexesBuilt };

int importOnce(const QString& csvPath, Until until)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    CloudIdentityModel identity;
    identity.setHasLoadedInitialCloudData(true);
    SpreadsheetStore store(repository, false, identity);
    const QString opened = QStringLiteral("Imported ") + QFileInfo(csvPath).fileName();
    // A failed import ends at once, with its alert, instead of waiting out the limit.
    auto created = std::make_shared<std::optional<bool>>();
    store.creation().importFileAsNewProject(QUrl::fromLocalFile(csvPath), [created](bool made) { *created = made; });
    const auto failed = [&] { return created->has_value() && !**created; };
    const bool done = runUntil([&] {
        return failed()
            || (store.statusText() == opened && store.hasActiveDocument() && store.activeTableDataWindow()
                && !store.activeTableDataWindow()->rows.isEmpty());
    }) && !failed();
    if (!done)
        std::fprintf(stderr, "import failed: %s\n",
            qUtf8Printable(failed() ? store.alertMessage().value_or(QStringLiteral("the import was refused"))
                                    : QStringLiteral("no rows within the limit")));
    // The opening starts the builds before the first rows are asked for.
    if (done && until == Until::indexesBuilt)
        SheetSortIndexes::shared().waitForBuilds();
    // What is measured has ended: the process goes without taking the store apart, whose
    // background work the measurement does not wait for; the project's folder goes first.
    if (const std::optional<QString>& root = repository.temporaryRootPath())
        QDir(*root).removeRecursively();
    std::_Exit(done ? 0 : 1);
}

bool writeCSV(const QString& path, qint64 records)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(BenchTable::csv(records)) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments.at(1) == QStringLiteral("--import"))
        return importOnce(arguments.at(2),
            arguments.size() == 4 && arguments.at(3) == QStringLiteral("--settled") ? Until::indexesBuilt
                                                                                    : Until::firstRows);
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--write"))
        return writeCSV(arguments.at(2), arguments.at(3).toLongLong()) ? 0 : 1;
    const qint64 records = arguments.size() > 1 ? arguments.at(1).toLongLong() : 100000;
    QTemporaryDir folder;
    const QString csvPath = folder.filePath(QStringLiteral("Records.csv"));
    if (!writeCSV(csvPath, records))
        return 1;
    const auto ours
        = ExternalConverters::measuredRun(app.applicationFilePath(), { QStringLiteral("--import"), csvPath });
    const auto settled = ExternalConverters::measuredRun(
        app.applicationFilePath(), { QStringLiteral("--import"), csvPath, QStringLiteral("--settled") });
    const auto office = ExternalConverters::officeConversion(
        csvPath, QStringLiteral("xlsx"), folder.filePath(QStringLiteral("office")));
    const double cells = double(records) * BenchTable::fieldCount;
    std::printf("records %lld\ncsv_mb %.1f\n", qlonglong(records), double(QFile(csvPath).size()) / 1e6);
    if (ours)
        std::printf("import_s %.2f\nimport_peak_mib %.1f\nimport_peak_bytes_per_cell %.1f\n", ours->seconds,
            double(ours->peakKibibytes) / 1024, double(ours->peakKibibytes) * 1024 / cells);
    else
        std::printf("import failed\n");
    if (settled)
        std::printf("settled_peak_mib %.1f\n", double(settled->peakKibibytes) / 1024);
    if (office)
        std::printf("office_s %.2f\noffice_peak_mib %.1f\n", office->seconds, double(office->peakKibibytes) / 1024);
    else
        std::printf("office missing or failed\n");
    if (ours && office)
        std::printf("peak_vs_office %.2f\ntime_vs_office %.2f\n",
            double(ours->peakKibibytes) / double(office->peakKibibytes), ours->seconds / office->seconds);
    return ours ? 0 : 1;
}
