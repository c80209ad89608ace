// Civil date arithmetic, whole-text pattern parsing and formatting.
#include "platform/tz/civil.hpp"

#include <gtest/gtest.h>

namespace tellavor::platform::tz {
namespace {

// Checks calendar arithmetic against known dates and a round trip over about 1,100 years, then
// drives the parsers and the formatter with literal patterns. The parsing tests cover both results
// of std::expected, a value or an error. The tests share no state and can run in any order.
TEST(Civil, DayCountRoundTripsAndKnownDays) {
  EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
  EXPECT_EQ(days_from_civil({2000, 3, 1}), 11017);
  EXPECT_EQ(days_from_civil({1800, 1, 1}), -62091);
  EXPECT_EQ(weekday_from_days(days_from_civil({2024, 3, 10})), 0);  // a Sunday
  EXPECT_EQ(weekday_from_days(days_from_civil({1800, 1, 1})), 3);   // a Wednesday
  for (std::int64_t d = -200000; d <= 200000; d += 97) {
    EXPECT_EQ(days_from_civil(civil_from_days(d)), d);
  }
  // 1900 is divisible by 100 but not by 400, so it has no February 29; 2000 is divisible by 400
  // and has one.
  EXPECT_EQ(civil_from_days(days_from_civil({1900, 2, 28}) + 1), (CivilDate{1900, 3, 1}));
  EXPECT_EQ(civil_from_days(days_from_civil({2000, 2, 28}) + 1), (CivilDate{2000, 2, 29}));
}

TEST(Civil, SecondsAcrossMidnightAndBeforeEpoch) {
  const CivilDateTime dt{{1800, 1, 1}, {0, 0, 0}};
  // The sum is a negative second count that is no multiple of 86400, so the day must be rounded
  // down; rounding toward zero would stay on January 1.
  EXPECT_EQ(add_seconds(dt, -10800), (CivilDateTime{{1799, 12, 31}, {21, 0, 0}}));
  EXPECT_EQ(add_seconds(CivilDateTime{{2200, 12, 31}, {23, 59, 59}}, 1),
            (CivilDateTime{{2201, 1, 1}, {0, 0, 0}}));
}

TEST(Civil, ParsesDatesWithTheWholeTextMatching) {
  struct Case {
    const char* text;
    bool ok;
    CivilDate want;
  };
  const Case cases[] = {
      {"1990-03-05", true, {1990, 3, 5}},
      {"2000-02-29", true, {2000, 2, 29}},
      {"1990-3-5", true, {1990, 3, 5}},
      {"1900-02-29", false, {}},
      {"1990-13-01", false, {}},
      {"1990-04-31", false, {}},
      {"1990-00-10", false, {}},
      {"1990-03-05 ", false, {}},
      {" 1990-03-05", false, {}},
      {"1990-03-05T", false, {}},
      {"1990/03/05", false, {}},
      {"1990-03-123", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    auto d = parse_date(c.text, "%Y-%m-%d");
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    // EXPECT_EQ does not stop the test, so the result is tested again before it is dereferenced.
    if (c.ok && d) {
      EXPECT_EQ(*d, c.want) << c.text;
    }
  }
}

TEST(Civil, ParsesTimesWithAndWithoutSeconds) {
  EXPECT_EQ(parse_time("14:30:15", "%H:%M:%S"), (CivilTime{14, 30, 15}));
  EXPECT_EQ(parse_time("14:30", "%H:%M"), (CivilTime{14, 30, 0}));
  EXPECT_FALSE(parse_time("14:30", "%H:%M:%S"));
  EXPECT_FALSE(parse_time("14:30:00", "%H:%M"));
  EXPECT_FALSE(parse_time("24:00", "%H:%M"));
  EXPECT_FALSE(parse_time("12:60", "%H:%M"));
  EXPECT_FALSE(parse_time("12:00:60", "%H:%M:%S"));
  EXPECT_FALSE(parse_time("12:00am", "%H:%M"));
  // A year field is unknown to parse_time, although parse_date accepts it.
  EXPECT_EQ(parse_time("12:00", "%H:%Y").error(), ParseError::BadPattern);
}

TEST(Civil, FormatsFixedWidthFields) {
  const CivilDateTime dt{{1990, 3, 5}, {11, 30, 0}};
  EXPECT_EQ(format_date_time(dt, "%Y-%m-%dT%H:%M:%SZ"), "1990-03-05T11:30:00Z");
  EXPECT_EQ(format_date_time(dt, "%d.%m.%Y %H:%M"), "05.03.1990 11:30");
  // The year 812 is padded to four digits, and %% yields one percent sign.
  EXPECT_EQ(format_date_time(CivilDateTime{{812, 1, 2}, {3, 4, 5}}, "%Y|%%"), "0812|%");
}

}  // namespace
}  // namespace tellavor::platform::tz
