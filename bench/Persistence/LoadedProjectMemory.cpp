// The memory a loaded project holds: writes the generated 10-field table (100,000 records, or
// the count given as the first argument) as a stored project, then loads it in a fresh child
// process of this program and prints the child's resident set before and after the load
// (VmRSS) and its peak (VmHWM), each also per loaded cell and as a ratio to the 120 bytes a
// loaded cell may hold.
//   LoadedProjectMemory [RECORDS]

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "Support/UuidText.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

using namespace zavovoz;

namespace {

int loadAndReport(const QString& library, const QString& projectID)
{
    ProjectRepository repository(ProjectRepository::Location::libraryFile, library);
    const qint64 before = BenchMeasures::residentBytes();
    const qint64 peakBefore = BenchMeasures::peakResidentBytes();
    const Workbook loaded = repository.loadWorkbook(*UuidText::parse(projectID));
    const qint64 after = BenchMeasures::residentBytes();
    const qint64 peak = BenchMeasures::peakResidentBytes();
    const double cells = double(loaded.sheets().at(0).cells().size());
    const double held = double(after - before) / cells;
    const double peakPerCell = double(peak - before) / cells;
    constexpr double allowedPerCell = 120;
    std::printf("cells %.0f\nrss_before_bytes %lld\nrss_after_bytes %lld\npeak_before_bytes %lld\npeak_bytes %lld\n"
                "held_bytes_per_cell %.1f\npeak_bytes_per_cell %.1f\nheld_ratio_to_allowed %.2f\n"
                "peak_ratio_to_allowed %.2f\n",
        cells, qlonglong(before), qlonglong(after), qlonglong(peakBefore), qlonglong(peak), held, peakPerCell,
        held / allowedPerCell, peakPerCell / allowedPerCell);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--load"))
        return loadAndReport(arguments.at(2), arguments.at(3));
    const qint64 records = arguments.size() > 1 ? arguments.at(1).toLongLong() : 100000;
    const StoredBenchProject& stored = BenchProjects::stored(records);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(),
        { QStringLiteral("--load"), BenchProjects::repository().libraryPath(), UuidText::format(stored.projectID) });
    child.waitForFinished(-1);
    return child.exitCode();
}
