// Drawing speed: render_chart of a one-wheel natal chart with houses and
// aspects, and of a four-wheel chart with aspects between the wheels.
#include <benchmark/benchmark.h>

#include "chart/render.hpp"
#include "chart/testing/draw_fixtures.hpp"

namespace {

using namespace tellavor::chart;

void BM_render_chart_one_wheel(benchmark::State& state) {
  const ChartSpec chart = testing::natal_chart();
  for (auto _ : state) {
    auto svg = render_chart(chart);
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_render_chart_one_wheel);

void BM_render_chart_four_wheels(benchmark::State& state) {
  const ChartSpec chart = testing::multi_wheel_chart(4);
  for (auto _ : state) {
    auto svg = render_chart(chart);
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_render_chart_four_wheels);

}  // namespace
