// The main of the benchmark programs: a Qt core application (repository and store code
// expect one) that times the main thread's events, then the benchmarks the command line
// selects.

#include "BenchSupport/MainThreadTimingApplication.h"

int main(int argc, char** argv)
{
    zavovoz::MainThreadTimingApplication app(argc, argv);
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
