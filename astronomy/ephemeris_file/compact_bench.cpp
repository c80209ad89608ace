// Loading (read + SHA-256 check) of the bundled compact file, and the cost
// of one barycentric Moon state (two segments of the chain).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "astronomy/ephemeris_file/compact.hpp"

namespace {

using namespace tellavor::astronomy;

const std::string& bundled_path() {
  static const std::string path = std::string(TELLAVOR_SOURCE_DIR) + "/resources/de441-1800-2200.ephem";
  return path;
}

void BM_load_compact(benchmark::State& state) {
  for (auto _ : state) {
    auto eph = load_compact(bundled_path());
    if (!eph) {
      state.SkipWithError(debug_form(eph.error()).c_str());
      return;
    }
    benchmark::DoNotOptimize(eph->data().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 43662762);
}
BENCHMARK(BM_load_compact)->Unit(benchmark::kMillisecond);

void BM_compact_state_moon(benchmark::State& state) {
  auto eph = load_compact(bundled_path());
  if (!eph) {
    state.SkipWithError(debug_form(eph.error()).c_str());
    return;
  }
  double jd = 2451545.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compact_state(*eph, 301, jd));
    jd += 0.731;  // a new record now and then, as a chart's light-time steps do
    if (jd > 2488000.0) jd = 2451545.0;
  }
}
BENCHMARK(BM_compact_state_moon);

}  // namespace
