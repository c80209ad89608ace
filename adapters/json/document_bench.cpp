// Benchmarks: reading and rendering the engine's one-wheel document, and the reader
// alone on the engine's document and on a large valid document (bytes per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <string>

#include "adapters/json/document.hpp"
#include "adapters/json/records.hpp"
#include "astronomy/natal/document.hpp"
#include "astronomy/natal/natal.hpp"
#include "platform/json/reader.hpp"

namespace {

using namespace tellavor;

// A chart as the engine writes it: eleven bodies, Placidus houses, title and label.
std::string engine_document() {
  astronomy::NatalChart chart;
  const double lons[11] = {280.36891, 223.32375, 271.89235, 241.56601, 327.96236, 25.25307,
                           40.32772,  314.80980, 303.19313, 251.45461, 125.04452};
  for (std::size_t k = 0; k < 11; ++k) {
    chart.bodies[k].body = static_cast<astronomy::Body>(k);
    chart.bodies[k].lon = lons[k];
    chart.bodies[k].retrograde = k == 10;
  }
  astronomy::Houses h;
  const double first[6] = {101.61354, 123.17582, 145.06123, 169.24411, 199.80133, 236.57109};
  for (std::size_t k = 0; k < 6; ++k) {
    h.cusps[k] = first[k];
    h.cusps[k + 6] = std::fmod(first[k] + 180.0, 360.0);
  }
  h.asc = h.cusps[0];
  h.mc = h.cusps[9];
  chart.houses = h;
  return *astronomy::chart_document_json(chart, "Anna", "Moscow, 2000-01-01 12:00 (+03:00)");
}

void BM_render_chart_document(benchmark::State& state) {
  const std::string doc = engine_document();
  for (auto _ : state) {
    auto svg = document::render_chart_document(doc, std::nullopt);
    if (!svg) state.SkipWithError("render failed");
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_render_chart_document);

// Reads `doc` as a chart document once per iteration, counting its bytes.
void time_reading(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    platform::json::TextReader reader(doc);
    document::Document out;
    auto s = document::read_document(reader, out);
    if (!s) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}

// Reading alone, on the document a chart request actually reads.
void BM_json_read_chart_document(benchmark::State& state) {
  const std::string doc = engine_document();
  time_reading(state, doc);
}
BENCHMARK(BM_json_read_chart_document);

// Many wheels of texts and positions in both forms: the reader does not limit counts.
std::string large_document() {
  std::string doc = R"({"version":1,"settings":{"title":"Large","orbs":{"all":8,"tri":6}},"charts":[)";
  for (int w = 0; w < 2000; ++w) {
    if (w) doc += ',';
    doc += R"({"id":"W)" + std::to_string(w) + R"(","title":"Wheel \u00e9 )" + std::to_string(w) +
           R"(","house_system":"placidus","asc":101.61354,"mc":{"sign":"Ari","deg":1,"min":30},)"
           R"("houses":[101.61354,123.17582,145.06123,169.24411,199.80133,236.57109],"bodies":[)";
    for (int b = 0; b < 11; ++b) {
      if (b) doc += ',';
      doc += R"({"body":"Sun","lon":)" + std::to_string(b * 31.123456789 + w * 0.001) +
             R"(,"retrograde":false})";
    }
    doc += "]}";
  }
  doc += R"(],"aspects":[{"charts":["W0","W1"],"mode":"auto","kinds":["tri",90]}]})";
  return doc;
}

void BM_json_read(benchmark::State& state) {
  const std::string doc = large_document();
  time_reading(state, doc);
}
BENCHMARK(BM_json_read);

}  // namespace
