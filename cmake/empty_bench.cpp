// Placeholder so that tellavor_bench links before any folder has benchmarks.
#include <benchmark/benchmark.h>

static void BM_nothing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(0);
}
BENCHMARK(BM_nothing);
