// Civil (proleptic Gregorian) dates and clock times: pattern parsing with the
// strftime fields %Y %m %d %H %M %S, formatting with the same fields, and the
// day count from 1970-01-01 (H. Hinnant's days_from_civil / civil_from_days).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tellavor::platform::tz {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..days in month
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

struct CivilTime {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59 (no leap second)
  friend auto operator<=>(const CivilTime&, const CivilTime&) = default;
};

struct CivilDateTime {
  CivilDate date;
  CivilTime time;
  friend auto operator<=>(const CivilDateTime&, const CivilDateTime&) = default;
};

enum class ParseError {
  Mismatch,       // the text does not follow the pattern, or text is left over
  FieldRange,     // a field is outside its range (month 13, 24:00, 31 April)
  BadPattern,     // the pattern uses a field this parser does not know
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

// Days from 1970-01-01 to the date (negative before it).
std::int64_t days_from_civil(const CivilDate& date);
CivilDate civil_from_days(std::int64_t days);
// 0 = Sunday .. 6 = Saturday.
int weekday_from_days(std::int64_t days);

// Seconds from 1970-01-01T00:00:00 of the date-time read on a clock without
// offsets (a UTC date-time gives Unix time, a local one "local seconds").
std::int64_t to_seconds(const CivilDateTime& dt);
CivilDateTime from_seconds(std::int64_t seconds);
CivilDateTime add_seconds(const CivilDateTime& dt, std::int64_t seconds);

// Whole-text parsing. Pattern fields: %Y (optional "-", 1 to 9 digits),
// %m %d %H %M %S (1 or 2 digits), %% (a literal "%"); every other pattern
// character must appear in the text as it is. Fields the pattern does not
// name keep their defaults (time 00:00:00).
std::expected<CivilDate, ParseError> parse_date(std::string_view text, std::string_view pattern);
std::expected<CivilTime, ParseError> parse_time(std::string_view text, std::string_view pattern);

// Formats with the same fields: %Y at least four digits (a "-" before
// negative years), the others exactly two digits.
std::string format_date_time(const CivilDateTime& dt, std::string_view pattern);

}  // namespace tellavor::platform::tz
