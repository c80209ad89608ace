// One chart: the engine's parts as the natal computation calls them, the
// natal computation itself, and the chart document it is written as.
#include <benchmark/benchmark.h>

#include "astronomy/natal/document.hpp"
#include "astronomy/natal/natal.hpp"
#include "astronomy/positions/testing/bundled_ephemeris.hpp"
#include "astronomy/time/delta.hpp"

namespace {

using namespace tellavor::astronomy;

const CompactEphemeris* file(benchmark::State& state) {
  const CompactEphemeris* eph = tellavor::astronomy::testing::bundled_ephemeris();
  if (!eph) state.SkipWithError("bundled ephemeris did not load");
  return eph;
}

// Eleven bodies with speeds and Placidus houses for one instant.
void BM_chart_instant(benchmark::State& state) {
  const CompactEphemeris* eph = file(state);
  if (!eph) return;
  const double ut = 2446869.40660, tt = ut + delta_t(ut) / 86400.0;
  for (auto _ : state) {
    InstantMemo memo;
    benchmark::DoNotOptimize(compute_houses(ut, 55.7558, 37.6173, HouseSystem::Placidus, memo));
    for (const BodyInfo& b : BODY_TABLE)
      benchmark::DoNotOptimize(body_position(*eph, b.kind, b.naif, ut, tt, memo));
  }
}
BENCHMARK(BM_chart_instant);

const NatalRequest REQUEST{Site{55.7558, 37.6173}, "1987-03-14T21:45:30Z", HouseSystem::Placidus};

void BM_compute_natal(benchmark::State& state) {
  const CompactEphemeris* eph = file(state);
  if (!eph) return;
  for (auto _ : state) benchmark::DoNotOptimize(compute_natal(*eph, REQUEST));
}
BENCHMARK(BM_compute_natal);

void BM_chart_document_json(benchmark::State& state) {
  const CompactEphemeris* eph = file(state);
  if (!eph) return;
  const auto chart = compute_natal(*eph, REQUEST);
  if (!chart) {
    state.SkipWithError("chart failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(chart_document_json(*chart, "Иван Петров", "14.03.1987 21:45 UTC"));
}
BENCHMARK(BM_chart_document_json);

}  // namespace
