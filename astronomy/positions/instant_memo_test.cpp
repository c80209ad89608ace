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
