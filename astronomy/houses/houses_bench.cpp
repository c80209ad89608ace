// Placidus houses for one instant and place.
#include <benchmark/benchmark.h>

#include "astronomy/houses/houses.hpp"

namespace {

void BM_compute_houses(benchmark::State& state) {
  using namespace tellavor::astronomy;
  for (auto _ : state)
    benchmark::DoNotOptimize(compute_houses(2446869.40660, 55.7558, 37.6173, HouseSystem::Placidus));
}
BENCHMARK(BM_compute_houses);

}  // namespace
