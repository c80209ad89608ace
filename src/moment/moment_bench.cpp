// Cost of one local-to-UTC conversion through a zone (the zone data is
// read from the built-in image on every call).
#include <benchmark/benchmark.h>

#include "src/moment/moment.hpp"

namespace {

void BM_resolve_local_moment(benchmark::State& state) {
  for (auto _ : state) {
    auto m = tellavor::app::resolve_local_moment("1990-03-05", "14:30", std::nullopt,
                                                 std::string_view("Europe/Moscow"),
                                                 std::string_view("RU"), 37.61781);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_resolve_local_moment);

}  // namespace
