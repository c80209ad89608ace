// Escaping a chart's SVG into a JSON string, as the chart command's answer does.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/writer.hpp"

namespace {

// Measures append_string over a whole SVG file that is read once, outside the timed loop, so file
// access does not count.
void BM_append_string_svg(benchmark::State& state) {
  std::ifstream in(TELLAVOR_SOURCE_DIR "/chart/testdata/golden/natal-tellavor.svg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string svg = text.str();
  // A file that could not be opened also ends up here, as an empty text.
  if (svg.empty()) {
    state.SkipWithError("golden SVG not found");
    return;
  }
  std::string out;
  for (auto _ : state) {
    out.clear();
    tellavor::platform::json::append_string(out, svg);
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts input bytes, not the longer escaped output.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(svg.size()));
}
BENCHMARK(BM_append_string_svg);

}  // namespace
