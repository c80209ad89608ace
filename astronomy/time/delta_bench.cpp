// Cost of delta T (called about five times per body of every chart).
#include <benchmark/benchmark.h>

#include "astronomy/time/delta.hpp"

namespace {

void BM_delta_t(benchmark::State& state) {
  // Walk through 1800-2200 so every branch (spline, blend, table, parabola) is taken.
  double jd = 2378496.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tellavor::astronomy::delta_t(jd));
    jd += 97.31;
    if (jd > 2524958.5) jd -= 146462.0;
  }
}
BENCHMARK(BM_delta_t);

}  // namespace
