// Cost of the IAU 2000A nutation series (1365 terms), the costliest step of
// an apparent place.
#include <benchmark/benchmark.h>

#include "astronomy/positions/frames.hpp"

namespace {

void BM_nutation_iau2000a(benchmark::State& state) {
  double t = 0.123;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tellavor::astronomy::nutation_iau2000a(t));
    t += 1e-9;
  }
}
BENCHMARK(BM_nutation_iau2000a);

}  // namespace
