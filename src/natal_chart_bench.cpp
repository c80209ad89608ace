// natal_chart end to end without the shell: with the ephemeris already loaded,
// and the first request of a process (read and verify the file, then the chart).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "src/natal_chart.hpp"
#include "src/testing/natal_fixtures.hpp"

namespace app = tellavor::app;

namespace {

using app::testing::moscow;

app::ResolveResource build_dir() { return app::testing::resolver_in(TELLAVOR_BINARY_DIR); }

void BM_natal_chart(benchmark::State& state) {
  app::Engine engine;
  auto resolve = build_dir();
  const auto input = moscow();
  if (!app::natal_chart(engine, resolve, input)) {
    state.SkipWithError("no ephemeris in the build folder");
    return;
  }
  for (auto _ : state) {
    auto r = app::natal_chart(engine, resolve, input);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_natal_chart)->Unit(benchmark::kMicrosecond);

void BM_natal_chart_first(benchmark::State& state) {
  auto resolve = build_dir();
  const auto input = moscow();
  for (auto _ : state) {
    app::Engine engine;
    auto r = app::natal_chart(engine, resolve, input);
    if (!r) {
      state.SkipWithError("no ephemeris in the build folder");
      return;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_natal_chart_first)->Unit(benchmark::kMillisecond);

}  // namespace
