// Civil dates and times: whole-text pattern parsing, formatting and the day
// count of the proleptic Gregorian calendar (days_from_civil and
// civil_from_days as published by H. Hinnant, "chrono-Compatible Low-Level
// Date Algorithms").
#include "platform/tz/civil.hpp"

#include <array>
#include <cstdio>

namespace tellavor::platform::tz {
namespace {

// Turns text into checked civil fields, fields into text, and both dates and date-times into
// linear counts from 1970-01-01 and back. parse_date and parse_time share one pattern walker and
// add their own range checks to its raw numbers. Arithmetic on a date-time goes through seconds:
// to_seconds builds on days_from_civil, and from_seconds splits the sum again and hands the days
// to civil_from_days. Counts before 1970 are negative, so the splits round down instead of toward
// zero. No time zone or leap second enters the calculation.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, so an inexact quotient with differing signs needs one step
  // down: -1 / 86400 gives 0 and becomes -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads min..max digits at text[pos]; returns false when fewer than min.
bool read_number(std::string_view text, std::size_t& pos, int min_digits, int max_digits,
                 std::int64_t& value) {
  int count = 0;
  value = 0;
  // Stopping at max_digits lets adjacent fields split, so "0930" reads as 09 and 30 under %H%M. It
  // also bounds the value, so the multiplication cannot overflow.
  while (pos < text.size() && count < max_digits && is_digit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  return count >= min_digits;
}

// A field that the pattern does not name keeps its default, so "2024" read with %Y alone becomes
// 2024-01-01.
struct Fields {
  std::int64_t year = 1970, month = 1, day = 1;
  std::int64_t hour = 0, minute = 0, second = 0;
};

enum FieldSet : unsigned { DATE_FIELDS = 1, TIME_FIELDS = 2 };

// Walks pattern and text in step. BadPattern means the pattern itself is unusable, Mismatch that
// the text does not follow it. The pattern is judged only as far as the walk gets, so an early
// mismatch hides a later pattern error. When a field appears twice, the last value wins.
std::expected<Fields, ParseError> parse_fields(std::string_view text, std::string_view pattern,
                                               unsigned allowed) {
  Fields f;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char pc = pattern[i];
    if (pc != '%') {
      if (pos >= text.size() || text[pos] != pc) return std::unexpected(ParseError::Mismatch);
      ++pos;
      continue;
    }
    if (++i >= pattern.size()) return std::unexpected(ParseError::BadPattern);
    const char spec = pattern[i];
    if (spec == '%') {
      if (pos >= text.size() || text[pos] != '%') return std::unexpected(ParseError::Mismatch);
      ++pos;
      continue;
    }
    const bool date_field = spec == 'Y' || spec == 'm' || spec == 'd';
    const bool time_field = spec == 'H' || spec == 'M' || spec == 'S';
    if ((date_field && !(allowed & DATE_FIELDS)) || (time_field && !(allowed & TIME_FIELDS)) ||
        (!date_field && !time_field)) {
      return std::unexpected(ParseError::BadPattern);
    }
    std::int64_t v = 0;
    if (spec == 'Y') {
      bool negative = false;
      if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
      }
      // Nine digits at most keep the year within int for the later cast. The read is greedy: with
      // %Y%m%d the text "20240131" gives all eight digits to the year and the month then
      // mismatches, so a year needs a non-digit after it.
      if (!read_number(text, pos, 1, 9, v)) return std::unexpected(ParseError::Mismatch);
      f.year = negative ? -v : v;
      continue;
    }
    if (!read_number(text, pos, 1, 2, v)) return std::unexpected(ParseError::Mismatch);
    switch (spec) {
      case 'm': f.month = v; break;
      case 'd': f.day = v; break;
      case 'H': f.hour = v; break;
      case 'M': f.minute = v; break;
      default: f.second = v; break;
    }
  }
  // Leftover text is a mismatch, even a single trailing space.
  if (pos != text.size()) return std::unexpected(ParseError::Mismatch);
  return f;
}

void append_padded(std::string& out, std::int64_t v, int width) {
  std::array<char, 24> buf{};
  const bool negative = v < 0;
  // Negating as unsigned also works for the smallest int64, whose magnitude does not fit the
  // signed type.
  std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  // The sign goes before the zeros and does not count toward the width: -5 at width 4 becomes
  // "-0005".
  if (negative) out.push_back('-');
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

std::int64_t days_from_civil(const CivilDate& date) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it from shifting the other months.
  const std::int64_t y = static_cast<std::int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;                                   // [0, 399]
  const std::int64_t mp = (date.month + 9) % 12;                            // March = 0
  // The fraction gives the days before each month counted from March: 0 for March, 155 / 5 = 31
  // for April, 308 / 5 = 61 for May.
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;               // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
  // The constant moves the origin from 0000-03-01 to 1970-01-01. For that day era is 4, yoe 369
  // and doy 306, so doe is 135080 and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. On the last day of an era, 146096, the sum is
  // 146096 - 100 + 4 - 1 = 145999, which gives year 399. Without the last term it would be 400,
  // outside the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<int>(year), month, day};
}

// Sunday is 0, so day 0 gives 4. The remainder lies between -6 and 6, and adding 11 makes it
// positive before the second modulo: day -1 gives 10 % 7 = 3, a Wednesday.
int weekday_from_days(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((days % 7) + 11) % 7);
}

std::int64_t to_seconds(const CivilDateTime& dt) {
  return days_from_civil(dt.date) * 86400 + dt.time.hour * 3600 + dt.time.minute * 60 +
         dt.time.second;
}

CivilDateTime from_seconds(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, 86400);
  // Because days was rounded down, rest is between 0 and 86399 even before 1970: -1 second becomes
  // day -1 and 86399, or 1969-12-31 23:59:59.
  const std::int64_t rest = seconds - days * 86400;
  return CivilDateTime{civil_from_days(days),
                       CivilTime{static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                                 static_cast<int>(rest % 60)}};
}

CivilDateTime add_seconds(const CivilDateTime& dt, std::int64_t seconds) {
  return from_seconds(to_seconds(dt) + seconds);
}

std::expected<CivilDate, ParseError> parse_date(std::string_view text, std::string_view pattern) {
  auto f = parse_fields(text, pattern, DATE_FIELDS);
  if (!f) return std::unexpected(f.error());
  if (f->month < 1 || f->month > 12) return std::unexpected(ParseError::FieldRange);
  const int year = static_cast<int>(f->year);
  if (f->day < 1 || f->day > days_in_month(year, static_cast<int>(f->month))) {
    return std::unexpected(ParseError::FieldRange);
  }
  return CivilDate{year, static_cast<int>(f->month), static_cast<int>(f->day)};
}

std::expected<CivilTime, ParseError> parse_time(std::string_view text, std::string_view pattern) {
  auto f = parse_fields(text, pattern, TIME_FIELDS);
  if (!f) return std::unexpected(f.error());
  // Only upper bounds are needed, since these fields are read without a sign. Second 60 is
  // refused.
  if (f->hour > 23 || f->minute > 59 || f->second > 59) {
    return std::unexpected(ParseError::FieldRange);
  }
  return CivilTime{static_cast<int>(f->hour), static_cast<int>(f->minute),
                   static_cast<int>(f->second)};
}

std::string format_date_time(const CivilDateTime& dt, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A lone % at the end is copied as it is, whereas parse_fields rejects such a pattern.
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    switch (pattern[++i]) {
      case 'Y': append_padded(out, dt.date.year, 4); break;
      case 'm': append_padded(out, dt.date.month, 2); break;
      case 'd': append_padded(out, dt.date.day, 2); break;
      case 'H': append_padded(out, dt.time.hour, 2); break;
      case 'M': append_padded(out, dt.time.minute, 2); break;
      case 'S': append_padded(out, dt.time.second, 2); break;
      case '%': out.push_back('%'); break;
      default:
        out.push_back('%');
        out.push_back(pattern[i]);
        break;
    }
  }
  return out;
}

}  // namespace tellavor::platform::tz
