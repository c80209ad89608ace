// Building a four-wheel chart (13 bodies and 12 cusps per wheel, automatic layers
// between every pair of wheels) including its aspect computation.
#include <benchmark/benchmark.h>

#include <string>

#include "chart/builder/builder.hpp"
#include "chart/testing/exact_values.hpp"

namespace tellavor::chart {
namespace {

// Longitudes with many fraction digits, as the natal computation writes them.
std::vector<Longitude> body_longitudes(int wheel) {
  std::vector<Longitude> out;
  // The seed depends only on the wheel, so each run times the same longitudes. Adding one keeps
  // wheel 0 from starting at zero.
  std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(wheel + 1);
  for (std::size_t i = 0; i < BODY_COUNT; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t micro = (state >> 20) % 360000000000000ull;  // 1e-12 degree steps
    // Adding 10^12 to the remainder and dropping the leading 1 pads the fraction to twelve digits:
    // micro 5000000000042 gives "5.000000000042" rather than "5.42".
    std::string text = std::to_string(micro / 1000000000000ull) + "." + std::to_string(1000000000000ull + micro % 1000000000000ull).substr(1);
    out.push_back(fixtures::degrees_lon(text));
  }
  return out;
}

void BM_build_chart_four_wheels(benchmark::State& state) {
  std::vector<std::vector<Longitude>> bodies;
  for (int w = 0; w < 4; ++w) bodies.push_back(body_longitudes(w));
  std::vector<Longitude> cusps;
  // Six cusps from 15.25 to 162.75 degrees; houses 7 to 12 are left to build_chart.
  for (int h = 0; h < 6; ++h) cusps.push_back(fixtures::degrees_lon(std::to_string(15.25 + 29.5 * h)));
  const char* ids[] = {"natal", "transit", "progressed", "solar"};

  for (auto _ : state) {
    // build_chart consumes its builder, so a new one is filled in each iteration and the
    // declarations are timed along with the build.
    ChartBuilder b(0);
    Span span = 1;
    for (std::size_t w = 0; w < 4; ++w) {
      const std::size_t index = b.declare_wheel(ids[w], std::nullopt, span++);
      WheelBuilder& wheel = b.wheel(index);
      for (std::uint8_t h = 1; h <= 6; ++h) wheel.place_point(HousePoint{h}, cusps[h - 1], false, span++);
      for (std::size_t i = 0; i < BODY_COUNT; ++i) {
        wheel.place_point(BodyPoint{ALL_BODIES[i]}, bodies[w][i], i % 4 == 0, span++);
      }
    }
    // Layers come after all four wheels, because declare_layer resolves its ids at once. Starting
    // c at a + 1 gives six distinct pairs.
    for (std::size_t a = 0; a < 4; ++a) {
      for (std::size_t c = a + 1; c < 4; ++c) {
        LayerBuilder& layer = b.declare_layer(ids[a], std::string_view(ids[c]), span++);
        layer.set_layer_mode(LayerMode::Auto, span++);
      }
    }
    auto built = build_chart(std::move(b));
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_build_chart_four_wheels);

}  // namespace
}  // namespace tellavor::chart
