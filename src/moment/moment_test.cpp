// Local time to UTC: each failure text, the zone cases (gap, repeat, local
// mean time), the notes and the offset text, on the built-in zone data.
#include "src/moment/moment.hpp"

#include <gtest/gtest.h>

namespace tellavor::app {
namespace {

// The expected texts are spelled out here in full, so a changed word in an answer fails a test.
constexpr const char* DATE = "Проверьте дату рождения.";
constexpr const char* TIME = "Проверьте время рождения.";
constexpr const char* RANGE =
    "Расчёт доступен для дат с 1 января 1800 года по 31 декабря 2200 года. У краёв диапазона "
    "время по Гринвичу может выйти за его пределы — проверьте дату и время.";
constexpr const char* OFFSET = "Смещение от UTC должно быть в пределах ±16 часов.";
constexpr const char* NO_PLACE = "Выберите город из списка или задайте смещение от UTC.";
constexpr const char* ZONE = "Неизвестный часовой пояс.";
constexpr const char* GAP =
    "Такого времени в этом месте не было: в этот момент переводили часы вперёд. Проверьте время "
    "или задайте смещение от UTC вручную.";
// A day of 86400 s over 360 degrees gives 240 s of time per degree, so this longitude stands for
// 9028 s. The expected offsets and the 60 s threshold rows below depend on these exact digits.
constexpr double MOSCOW_LON = 37.61781;

// The members follow the argument order of resolve_local_moment, so table rows can be plain brace
// lists. In the third place 0 means a typed offset of zero, while {} means none was typed.
struct Input {
  const char* date;
  const char* time;
  std::optional<std::int32_t> offset;
  std::optional<std::string_view> zone;
  std::optional<std::string_view> country;
  double lon;
};

std::expected<LocalMoment, std::string> run(const Input& in) {
  return resolve_local_moment(in.date, in.time, in.offset, in.zone, in.country, in.lon);
}

// Rows with two faults fix the order of the checks. February 30 with 25:00 reports the date, and
// 1799-12-31 with 24:00 reports the time, so the date is parsed before the time and the range is
// judged last of the three.
TEST(ResolveLocalMoment, FailuresInTheirOrder) {
  struct Case {
    Input in;
    const char* want;
  };
  // The row with -57601 and a valid zone shows that a typed offset out of bounds is refused and
  // does not fall back to the zone. Zone names must match exactly: lower case or a trailing blank
  // makes them unknown.
  const Case cases[] = {
      {{"1990-02-30", "25:00", 0, {}, {}, 0}, DATE},
      {{"05.03.1990", "12:00", 0, {}, {}, 0}, DATE},
      {{"1990-03-05", "24:00", 0, {}, {}, 0}, TIME},
      {{"1990-03-05", "12", 0, {}, {}, 0}, TIME},
      {{"1799-12-31", "24:00", 0, {}, {}, 0}, TIME},
      {{"1799-12-31", "23:59", 0, {}, {}, 0}, RANGE},
      {{"2201-01-01", "00:00", 0, {}, {}, 0}, RANGE},
      {{"1990-03-05", "12:00", 57601, {}, {}, 0}, OFFSET},
      {{"1990-03-05", "12:00", -57601, "Europe/Moscow", {}, 0}, OFFSET},
      {{"1990-03-05", "12:00", {}, {}, "RU", 0}, NO_PLACE},
      {{"1990-03-05", "12:00", {}, "europe/moscow", {}, 0}, ZONE},
      {{"1990-03-05", "12:00", {}, "Europe/Moscow ", {}, 0}, ZONE},
      {{"2010-03-28", "02:30", {}, "Europe/Moscow", {}, MOSCOW_LON}, GAP},
      {{"2024-03-10", "02:30", {}, "America/New_York", {}, -74.0}, GAP},
      // Asia/Manila skipped the whole day 1844-12-31 (LMT on both sides).
      {{"1844-12-31", "12:00", {}, "Asia/Manila", "PH", 120.9822}, GAP},
  };
  for (const Case& c : cases) {
    auto got = run(c.in);
    // The assertion has to stop the test here, because reading error() from an expected that holds
    // a value is undefined.
    ASSERT_FALSE(got) << c.in.date << " " << c.in.time;
    EXPECT_EQ(got.error(), c.want) << c.in.date << " " << c.in.time;
  }
}

// The zone name does not exist and would fail if it were looked up, so success proves that a typed
// offset skips the zone entirely.
TEST(ResolveLocalMoment, TypedOffsetWinsAndItsBoundsAreInclusive) {
  // 57600 is 16 × 3600, the last accepted value on either side; 57601 fails in the table above.
  for (std::int32_t off : {57600, -57600, 0, 19800}) {
    auto got = run({"1990-03-05", "12:00", off, "No/Such_Zone", "RU", MOSCOW_LON});
    ASSERT_TRUE(got) << off;
    EXPECT_EQ(got->applied_offset, off);
    EXPECT_FALSE(got->longitude_offset);  // the Russian note needs a zone offset
    EXPECT_FALSE(got->ambiguous);
  }
  // The range applies to the local date, not to the UTC result: midnight on 1 January 1800 minus 3
  // hours falls in 1799 and is still converted.
  auto edge = run({"1800-01-01", "00:00", 10800, {}, {}, 0});
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->utc_instant, "1799-12-31T21:00:00Z");
}

TEST(ResolveLocalMoment, TimeWithAndWithoutSecondsAgree) {
  auto a = run({"1990-03-05", "14:30", {}, "Europe/Moscow", {}, MOSCOW_LON});
  auto b = run({"1990-03-05", "14:30:00", {}, "Europe/Moscow", {}, MOSCOW_LON});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->utc_instant, "1990-03-05T11:30:00Z");
  EXPECT_EQ(b->utc_instant, a->utc_instant);
  EXPECT_EQ(a->applied_offset, 10800);
  // Typed seconds must reach the instant: 14:30:07 minus 3 hours is 11:30:07.
  auto s = run({"1990-03-05", "14:30:07", {}, "Europe/Moscow", {}, MOSCOW_LON});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->utc_instant, "1990-03-05T11:30:07Z");
}

// When clocks go back, a local time names two instants. The conversion picks the earlier one,
// which has the larger offset, and reports the later one as text.
TEST(ResolveLocalMoment, RepeatedHourTakesTheFirstOccurrence) {
  struct Case {
    Input in;
    std::int32_t offset;
    // This is formatted text, not seconds, and a negative offset carries U+2212; an ASCII hyphen
    // would not match.
    const char* second;
    const char* utc;
  };
  // Each instant is the local time minus the first offset: 02:30 minus 4 h is 22:30 the day
  // before, and 04:15 minus 4:31:19 is 23:43:41. Lord Howe covers a shift of only half an hour,
  // from +11:00 to +10:30.
  const Case cases[] = {
      {{"2010-10-31", "02:30", {}, "Europe/Moscow", {}, MOSCOW_LON}, 14400, "UTC+03:00",
       "2010-10-30T22:30:00Z"},
      {{"2024-11-03", "01:30", {}, "America/New_York", {}, -74.0}, -14400, "UTC\u221205:00",
       "2024-11-03T05:30:00Z"},
      {{"2024-04-07", "01:45", {}, "Australia/Lord_Howe", {}, 159.08}, 39600, "UTC+10:30",
       "2024-04-06T14:45:00Z"},
      {{"1919-07-01", "04:15", {}, "Europe/Moscow", "RU", MOSCOW_LON}, 16279, "UTC+04:00",
       "1919-06-30T23:43:41Z"},
  };
  for (const Case& c : cases) {
    auto got = run(c.in);
    ASSERT_TRUE(got) << c.in.zone.value();
    EXPECT_TRUE(got->ambiguous);
    EXPECT_EQ(got->applied_offset, c.offset);
    EXPECT_EQ(got->second_offset, c.second);
    EXPECT_EQ(got->utc_instant, c.utc);
    EXPECT_FALSE(got->local_mean_time);
  }
}

// For a period the zone calls LMT, the offset is computed from the birth longitude instead of
// being taken from the zone data.
TEST(ResolveLocalMoment, LocalMeanTimeComesFromTheLongitude) {
  // Moscow reports "LMT" only before 1880 (then "MMT", which is kept).
  auto lmt = run({"1870-06-01", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON});
  ASSERT_TRUE(lmt);
  EXPECT_EQ(lmt->applied_offset, 9028);  // 240 × 37.61781 = 9028.2744
  EXPECT_TRUE(lmt->local_mean_time);
  EXPECT_FALSE(lmt->ambiguous);
  EXPECT_FALSE(lmt->second_offset);
  EXPECT_FALSE(lmt->longitude_offset);
  EXPECT_EQ(format_utc_offset(lmt->applied_offset), "UTC+02:30:28");

  // The longitude would give 9028 here, so 9017 proves that the zone's own offset was used.
  auto mmt = run({"1900-06-01", "12:00", {}, "Europe/Moscow", {}, MOSCOW_LON});
  ASSERT_TRUE(mmt);
  EXPECT_EQ(mmt->applied_offset, 9017);
  EXPECT_FALSE(mmt->local_mean_time);

  auto west = run({"1850-06-01", "12:00", {}, "America/New_York", "US", -74.00597});
  ASSERT_TRUE(west);
  EXPECT_EQ(west->applied_offset, -17761);  // -17761.43
  // Exact halves round away from zero: 240 × 5/32 = 37.5.
  EXPECT_EQ(run({"1850-06-01", "12:00", {}, "America/New_York", {}, 0.15625})->applied_offset, 38);
  // Rounding with floor(x + 0.5) would give -37 here, so the negative half needs its own check.
  EXPECT_EQ(run({"1850-06-01", "12:00", {}, "America/New_York", {}, -0.15625})->applied_offset, -38);

  // New York left LMT (-4:56:02) at 12:03:58 for EST: 12:02 came twice, the
  // first time in LMT, so the longitude decides and nothing is ambiguous.
  auto repeat = run({"1883-11-18", "12:02", {}, "America/New_York", {}, -74.00597});
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->applied_offset, -17761);
  EXPECT_TRUE(repeat->local_mean_time);
  EXPECT_FALSE(repeat->ambiguous);
  EXPECT_FALSE(repeat->second_offset);

  // Only "LMT" itself counts: Iqaluit's "-00" before 1942 stays offset 0.
  auto unnamed = run({"1930-06-01", "12:00", {}, "America/Iqaluit", "CA", -68.51447});
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->applied_offset, 0);
  EXPECT_FALSE(unnamed->local_mean_time);
  EXPECT_EQ(unnamed->utc_instant, "1930-06-01T12:00:00Z");
}

// The note gives the longitude's mean time when it differs enough from the zone's offset. It needs
// the country code RU, an offset taken from the zone and a local date before 1 July 1919.
TEST(ResolveLocalMoment, RussianLocalMeanTimeNote) {
  struct Case {
    Input in;
    std::optional<std::string> want;
  };
  // On 1 July 1919 the zone is still far from 9028 s, so the date alone removes the note. In the
  // last row the longitude is moved by 9/240 of a degree, which is 9 s: the mean time becomes
  // 9019, exactly 60 s from 9079, and the note appears.
  const Case cases[] = {
      {{"1919-06-30", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON}, "UTC+02:30:28"},
      {{"1919-07-01", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON}, std::nullopt},
      {{"1919-06-30", "12:00", {}, "Europe/Moscow", "ru", MOSCOW_LON}, std::nullopt},
      {{"1919-06-30", "12:00", {}, "Europe/Moscow", {}, MOSCOW_LON}, std::nullopt},
      {{"1919-06-30", "12:00", 9000, "Europe/Moscow", "RU", MOSCOW_LON}, std::nullopt},
      // MMT (+02:30:17) is 11 s from the longitude's mean time: no note.
      {{"1900-06-01", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON}, std::nullopt},
      // 1917: +02:31:19 is 51 s away; 60 s is needed.
      {{"1917-01-01", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON}, std::nullopt},
      {{"1917-01-01", "12:00", {}, "Europe/Moscow", "RU", MOSCOW_LON - 9.0 / 240}, "UTC+02:30:19"},
  };
  for (const Case& c : cases) {
    auto got = run(c.in);
    ASSERT_TRUE(got) << c.in.date;
    EXPECT_EQ(got->longitude_offset, c.want) << c.in.date << " " << c.in.country.value_or("-");
  }
}

// The typed date is read as a Julian one and the note gives its Gregorian equivalent. From 14
// February 1918 on there is no note.
TEST(ResolveLocalMoment, OldStyleNoteBeforeFebruary1918) {
  struct Case {
    const char* date;
    std::optional<std::string> want;
  };
  // The shift grows with the century: 11 days at the start of 1800, 12 from 1 March 1800 and 13 by
  // 1917. So 28 February 1800 becomes 11 March, but the next listed day, 1 March, becomes 13
  // March.
  const Case cases[] = {
      {"1917-10-25", "07.11.1917"}, {"1900-01-01", "13.01.1900"}, {"1918-02-13", "26.02.1918"},
      {"1918-02-14", std::nullopt}, {"1800-01-01", "12.01.1800"}, {"1800-02-28", "11.03.1800"},
      {"1800-03-01", "13.03.1800"},  // Julian 1800 had February 29
  };
  for (const Case& c : cases) {
    // Noon, a zero offset and no zone or country leave the date as the only thing that varies.
    auto got = run({c.date, "12:00", 0, {}, {}, 0});
    ASSERT_TRUE(got) << c.date;
    EXPECT_EQ(got->old_style, c.want) << c.date;
  }
}

TEST(FormatUtcOffset, SignHoursMinutesAndSecondsOnlyWhenPresent) {
  // The parts come from the magnitude and the sign is set apart: 9017 = 2 × 3600 + 30 × 60 + 17
  // for either sign. The value -1 shows that the minus survives when hours and minutes are both
  // zero.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "UTC+00:00"},          {10800, "UTC+03:00"},         {-16200, "UTC\u221204:30"},
      {9017, "UTC+02:30:17"},    {-9017, "UTC\u221202:30:17"}, {57600, "UTC+16:00"},
      {-57600, "UTC\u221216:00"}, {-1, "UTC\u221200:00:01"},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(format_utc_offset(s), want) << s;
}

}  // namespace
}  // namespace tellavor::app
