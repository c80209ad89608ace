// The per-computation memo must hand out exactly what a fresh evaluation
// gives, keep no failure, and keep working once full.
#include "astronomy/positions/instant_memo.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {
namespace {

class CountingSource final : public EphemerisSource {
 public:
  mutable int calls = 0;
  mutable bool fail = false;
  std::pair<double, double> supported_jd_range() const noexcept override {
    return FULL_SUPPORTED_JD_RANGE;
  }
  std::expected<StateVector, JplError> state(std::int32_t naif, double jd) const noexcept override {
    ++calls;
    if (fail) return std::unexpected(JplError::outside_coverage());
    return StateVector{{jd * naif, 1.0 / jd, 3.0}, {0.5, naif * 1e-3, jd}};
  }
};

template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(InstantMemo, HandsOutExactlyTheFreshValues) {
  InstantMemo memo;
  CountingSource src;
  // More distinct instants than the memo keeps, each asked for twice.
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 12; ++k) {
      const double tt = 2451545.0 + k / 32.0;
      const double tdb = tt + tdb_minus_tt(tt) / 86400.0;
      EXPECT_TRUE(same_bits(memo.frame(tt), frame_at_instant(tt))) << k;
      EXPECT_TRUE(same_bits(memo.tdb(tt), tdb)) << k;
      for (std::int32_t naif : {399, 10, 301}) {
        const auto got = memo.state_at_tdb(src, naif, tt);
        const auto want = src.state(naif, tdb);
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(same_bits(*got, *want)) << naif;
      }
    }
}

// The five frames of a speed's difference come in one go: the centre exactly,
// the others with a nutation within 1e-17 rad of the series (which moves the
// matrices by as little), and the memo still serves other instants afresh.
TEST(InstantMemo, SpeedFramesMatchFreshFrames) {
  for (double tt : {2378496.5, 2451545.0, 2460000.3, 2524958.4}) {
    InstantMemo memo;
    memo.speed_frames(tt, 1.0 / 32);
    EXPECT_TRUE(same_bits(memo.frame(tt), frame_at_instant(tt)));
    for (double at : {tt + 1.0 / 32, tt - 1.0 / 32, tt + 1.0 / 16, tt - 1.0 / 16}) {
      const FrameAtInstant got = memo.frame(at), want = frame_at_instant(at);
      EXPECT_NEAR(got.dpsi, want.dpsi, 1e-17) << at;
      EXPECT_NEAR(got.eps, want.eps, 1e-17) << at;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          EXPECT_NEAR(got.ecliptic[i][j], want.ecliptic[i][j], 1e-16) << at;
          EXPECT_NEAR(got.npb[i][j], want.npb[i][j], 1e-16) << at;
        }
    }
    EXPECT_TRUE(same_bits(memo.frame(tt + 0.5), frame_at_instant(tt + 0.5)));
  }
}

TEST(InstantMemo, KeepsObserverStatesButNoFailures) {
  InstantMemo memo;
  CountingSource src;
  src.fail = true;
  EXPECT_FALSE(memo.state_at_tdb(src, 399, 2451545.0).has_value());
  src.fail = false;
  EXPECT_TRUE(memo.state_at_tdb(src, 399, 2451545.0).has_value());
  EXPECT_EQ(src.calls, 2);
  EXPECT_TRUE(memo.state_at_tdb(src, 399, 2451545.0).has_value());
  EXPECT_TRUE(memo.state_at_tdb(src, 10, 2451545.0).has_value());
  EXPECT_TRUE(memo.state_at_tdb(src, 10, 2451545.0).has_value());
  EXPECT_EQ(src.calls, 3);
  // Other bodies are never kept.
  EXPECT_TRUE(memo.state_at_tdb(src, 301, 2451545.0).has_value());
  EXPECT_TRUE(memo.state_at_tdb(src, 301, 2451545.0).has_value());
  EXPECT_EQ(src.calls, 5);
}

}  // namespace
}  // namespace tellavor::astronomy
