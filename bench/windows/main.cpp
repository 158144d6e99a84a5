// Runs every benchmark of the program, for the Windows build.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
