// From starting the program to the first paint of its window with a library project of
// 100,000 records open: the program runs against a verification root that holds the project
// as the most recently opened one, and says on standard error when it first painted it.

#include "BenchSupport/BenchProjects.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>

namespace zavovoz {
namespace {

constexpr int limitMilliseconds = 120'000;

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const StoredBenchProject& project = BenchProjects::stored(records);
    // Opening marks it as the latest project, which the first window reopens.
    BenchProjects::repository().markProjectOpened(project.projectID);
    const QString root = *BenchProjects::repository().temporaryRootPath();
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(ZAVOVOZ_EXECUTABLE));
        process.setArguments({ QStringLiteral("--zavovoz-verification-root"), root,
            QStringLiteral("--zavovoz-verification-disable-recents") });
        QElapsedTimer clock;
        clock.start();
        process.setReadChannel(QProcess::StandardError);
        process.start();
        QByteArray errors;
        bool painted = false;
        while (!painted && clock.elapsed() < limitMilliseconds && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(limitMilliseconds);
            errors += process.readAllStandardError();
            painted = errors.contains("first paint of an open project");
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(limitMilliseconds);
        if (!painted) {
            state.SkipWithError("the window never painted an open project");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartupToFirstPaint)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
} // namespace zavovoz
