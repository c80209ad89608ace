// compute_natal beside the Swiss Ephemeris computing the same chart (eleven
// bodies with longitude speeds, Placidus cusps) with the library's default
// settings, in one run, and the ratio of the two. A timing peer only.
#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "astronomy/natal/natal.hpp"
#include "astronomy/positions/testing/bundled_ephemeris.hpp"

namespace {

using namespace tellavor::astronomy;

constexpr double LAT = 55.7558, LON = 37.6173;
const NatalRequest REQUEST{Site{LAT, LON}, "1987-03-14T21:45:30Z", HouseSystem::Placidus};
// Sun to Pluto, then the mean node: the chart's bodies in its order.
constexpr int PEER_BODIES[11] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS,   SE_MARS,     SE_JUPITER,
                                 SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO,   SE_MEAN_NODE};

double request_jd() { return swe_julday(1987, 3, 14, 21 + 45 / 60.0 + 30 / 3600.0, SE_GREG_CAL); }

// One chart; false when a body fails or comes from another ephemeris than
// the library's own files.
bool peer_chart(double jd, double lon_out[11]) {
  double cusps[13], ascmc[10];
  swe_houses(jd, LAT, LON, 'P', cusps, ascmc);
  for (int i = 0; i < 11; ++i) {
    double x[6];
    char error[AS_MAXCH];
    const int flags = swe_calc_ut(jd, PEER_BODIES[i], SEFLG_SWIEPH | SEFLG_SPEED, x, error);
    if (flags < 0 || !(flags & SEFLG_SWIEPH)) return false;
    lon_out[i] = x[0];
  }
  return true;
}

void BM_compute_natal(benchmark::State& state) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  if (!eph) {
    state.SkipWithError("bundled ephemeris did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(compute_natal(*eph, REQUEST));
}
BENCHMARK(BM_compute_natal);

void BM_swiss_ephemeris_chart(benchmark::State& state) {
  double lon[11];
  const double jd = request_jd();
  if (!peer_chart(jd, lon)) {
    state.SkipWithError("Swiss Ephemeris files not found");
    return;
  }
  // A new instant each time (up to a day apart), so that the
  // library's memory of the last instant does not stand in for a chart.
  long n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer_chart(jd + static_cast<double>(++n % 1000) * 1e-4, lon));
  }
}
BENCHMARK(BM_swiss_ephemeris_chart);

class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // The same chart from both, so that the figure compares like with like.
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  double lon[11];
  if (eph && peer_chart(request_jd(), lon)) {
    if (const auto chart = compute_natal(*eph, REQUEST)) {
      double worst = 0;
      for (int i = 0; i < 11; ++i)
        worst = std::fmax(worst, std::fabs(std::remainder(chart->bodies[i].lon - lon[i], 360.0)) * 3600);
      std::printf("largest longitude difference between the two charts: %.3f\"\n", worst);
    }
  }
  const auto ours = reporter.ns.find("BM_compute_natal"), peer = reporter.ns.find("BM_swiss_ephemeris_chart");
  if (ours != reporter.ns.end() && peer != reporter.ns.end())
    std::printf("BM_compute_natal / Swiss Ephemeris chart (default settings): %.2f\n", ours->second / peer->second);
  return 0;
}
