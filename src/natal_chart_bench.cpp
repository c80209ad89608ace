// natal_chart end to end without the shell: with the ephemeris already loaded,
// and the first request of a process (read and verify the file, then the chart).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "src/natal_chart.hpp"

namespace app = tellavor::app;

namespace {

app::ResolveResource build_dir() {
  return [](std::string_view name) -> std::expected<std::filesystem::path, std::string> {
    return std::filesystem::path(TELLAVOR_BINARY_DIR) / name;
  };
}

app::NatalInput moscow() {
  app::NatalInput in;
  in.name = "Анна";
  in.date = "1990-05-17";
  in.time = "14:30";
  in.place = "Москва";
  in.country = "RU";
  in.lat = 55.7558;
  in.lon = 37.6173;
  in.zone = "Europe/Moscow";
  in.theme = "tellavor";
  return in;
}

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
