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

// The five instants of a speed's central difference: the centre by the series,
// the other four by angle addition (compare with five BM_nutation_iau2000a).
namespace {

void BM_nutation_iau2000a_around(benchmark::State& state) {
  double t = 0.123;
  const double h = 1.0 / 32 / 36525;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tellavor::astronomy::nutation_iau2000a_around(t, {t + h, t - h, t + 2 * h, t - 2 * h}));
    t += 1e-9;
  }
}
BENCHMARK(BM_nutation_iau2000a_around);

}  // namespace
