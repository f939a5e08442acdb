// Precompiled for the benchmark programs: the common headers and Google Benchmark.
#include "Qt.h"

#include <benchmark/benchmark.h>
