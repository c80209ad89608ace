// One body place with its speed: five apparent places against the bundled file.
#include <benchmark/benchmark.h>

#include "astronomy/positions/apparent.hpp"
#include "astronomy/positions/testing/bundled_ephemeris.hpp"
#include "astronomy/time/delta.hpp"

namespace {

using namespace tellavor::astronomy;

void BM_body_position(benchmark::State& state) {
  const CompactEphemeris* eph = tellavor::astronomy::testing::bundled_ephemeris();
  if (!eph) {
    state.SkipWithError("bundled ephemeris did not load");
    return;
  }
  const double ut = 2446869.40660, tt = ut + delta_t(ut) / 86400.0;
  for (auto _ : state)
    benchmark::DoNotOptimize(body_position(*eph, BodyKind::Ephemeris, 301, ut, tt));
}
BENCHMARK(BM_body_position);

}  // namespace
