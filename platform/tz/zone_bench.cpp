// First lookup of a zone in the built-in data: name search, TZif header and
// body checks, footer rule parse (a Zone keeps no cache, so every lookup is
// a first use).
#include <benchmark/benchmark.h>

#include "platform/tz/zone.hpp"

namespace {

void BM_zone_first_use(benchmark::State& state) {
  const char* names[] = {"Europe/Moscow", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto zone = tellavor::platform::tz::find_zone(names[i++ % 4]);
    benchmark::DoNotOptimize(zone);
  }
}
BENCHMARK(BM_zone_first_use);

}  // namespace
