// The benchmark runner.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
