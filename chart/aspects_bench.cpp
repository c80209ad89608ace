// Automatic aspects of one wheel with all 13 bodies (78 pairs × 7 kinds).
#include <benchmark/benchmark.h>

#include <string>

#include "chart/aspects.hpp"
#include "chart/testing/exact_values.hpp"

namespace tellavor::chart {
namespace {

void BM_compute_aspects_one_wheel(benchmark::State& state) {
  ChartSpec chart;
  WheelSpec wheel;
  wheel.name = std::string(1, 'A');  // not = "A": g++ 12 misreports -Wrestrict on that form at -O2 with ASan
  // Positions of a real chart, with the fraction digits the natal computation writes.
  const char* positions[BODY_COUNT] = {
      "280.36818234971236", "223.32297411238604", "271.92656002153443", "241.56537791623215",
      "327.96215403377136", "25.25330915066587",  "40.39527410291436",  "314.80948532416895",
      "303.19306307233486", "251.45425419946557", "125.04077221453811", "305.04077221453811",
      "263.8739541032781"};
  for (std::size_t i = 0; i < BODY_COUNT; ++i) {
    wheel.placements.push_back(BodyPlacement{fixtures::degrees_lon(positions[i]), i, false, ALL_BODIES[i]});
  }
  chart.wheels.push_back(std::move(wheel));
  // Made in place: copying a fresh layer draws a false -Wmaybe-uninitialized from g++ 12 at -O3.
  chart.layers.emplace_back().mode = LayerMode::Auto;
  std::size_t found = 0;
  for (auto _ : state) {
    auto aspects = compute_aspects(chart);
    found = aspects.size();
    benchmark::DoNotOptimize(aspects);
  }
  state.counters["aspects"] = static_cast<double>(found);
}
BENCHMARK(BM_compute_aspects_one_wheel);

}  // namespace
}  // namespace tellavor::chart
