// The main of the benchmark programs: a Qt core application (repository and store code
// expect one), then the benchmarks the command line selects.

#include "BenchSupport/MainThreadTimingApplication.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
