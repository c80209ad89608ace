// City table parse (the first real search pays it once) and the search over
// the parsed table for real prefixes, with the heap taken by the parsed
// table and the 99th percentile of single searches as counters.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "src/places/places.hpp"

namespace {

using tellavor::app::City;

void BM_load_city_table(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<City> cities = tellavor::app::load_city_table();
    benchmark::DoNotOptimize(cities.data());
  }
  // Heap in use by one parsed table (the text itself is built in).
  const std::size_t before = mallinfo2().uordblks;
  std::vector<City> cities = tellavor::app::load_city_table();
  const std::size_t after = mallinfo2().uordblks;
  benchmark::DoNotOptimize(cities.data());
  state.counters["heap_MiB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
}
BENCHMARK(BM_load_city_table)->Unit(benchmark::kMillisecond);

void BM_search_places(benchmark::State& state) {
  static const char* const QUERIES[] = {
      "мо",  "мос", "моск", "москв", "москва", "са", "санкт", "пе", "пет", "петер",
      "ка",  "каз", "казан", "но", "нов", "новос", "ек", "екате", "ро", "рост",
      "ки",  "кие", "ми", "мин", "ньк", "нью", "ло", "лон", "па", "пари",
      "be",  "ber", "berl", "berli", "berlin", "sa", "san", "san j", "sao p", "lo",
      "los", "los a", "pa", "par", "pari", "new", "new y", "sp", "spr", "sprin",
      "tok", "toky", "mu", "mum", "mumba", "ch", "chi", "chica", "ist", "istan",
  };
  constexpr std::size_t COUNT = sizeof QUERIES / sizeof QUERIES[0];
  benchmark::DoNotOptimize(tellavor::app::city_table_once().size());  // parse outside the loop
  std::vector<double> micros;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string answer = tellavor::app::search_places(QUERIES[i++ % COUNT]);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(answer.data());
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
  }
}
BENCHMARK(BM_search_places)->Unit(benchmark::kMicrosecond);

}  // namespace
