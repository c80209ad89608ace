// POSIX TZ string parsing and the yearly changes it describes
// (IEEE Std 1003.1 "TZ" with the RFC 8536 extensions).
#include "platform/tz/posix_tz.hpp"

#include "platform/tz/civil.hpp"

namespace tellavor::platform::tz {
namespace {

// Turns a POSIX TZ string into offsets and date rules, and those rules into UTC instants for a
// given year. Cursor moves forward through the text, and its methods return nullopt or false when
// the text does not fit. Characters already consumed are not given back after a failure, so
// parse_posix_tz gives up at the first one. posix_transitions later uses rule_day to place both
// rules in a year and subtracts the offset in force before each change.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  // The '\0' at the end is neither a letter nor a digit, so scanning loops stop there without a
  // separate end check.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  // An abbreviation: three or more letters, or <...> holding letters,
  // digits, "+" and "-".
  std::optional<std::string_view> abbreviation() {
    const std::size_t start = pos_;
    if (eat('<')) {
      const std::size_t inner = pos_;
      while (!at_end() && peek() != '>') {
        const char c = peek();
        const bool ok = is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-';
        if (!ok) return std::nullopt;
        ++pos_;
      }
      // eat must run first: it moves pos_ past the ">", which the -1 then takes off. For "<+0330>"
      // inner is 1 and pos_ is 7, giving the 5 characters "+0330".
      if (!eat('>') || pos_ - inner - 1 < 3) return std::nullopt;
      return text_.substr(inner, pos_ - inner - 1);
    }
    while (is_alpha(peek())) ++pos_;
    if (pos_ - start < 3) return std::nullopt;
    return text_.substr(start, pos_ - start);
  }

  // [+-]hh[:mm[:ss]] as seconds, hours up to max_hours.
  std::optional<std::int32_t> hms(int max_hours) {
    int sign = 1;
    if (eat('-')) {
      sign = -1;
    } else {
      eat('+');
    }
    int h = 0;
    if (!number(1, 3, h) || h > max_hours) return std::nullopt;
    int m = 0;
    int s = 0;
    if (eat(':')) {
      if (!number(1, 2, m) || m > 59) return std::nullopt;
      if (eat(':')) {
        if (!number(1, 2, s) || s > 59) return std::nullopt;
      }
    }
    // The sign covers the whole value: "-3:30" gives -12600, not -3 hours plus 30 minutes.
    return sign * (h * 3600 + m * 60 + s);
  }

  // Stops after max_digits and leaves further digits unread, so the caller's next expected
  // character or end check rejects them. value is overwritten even when too few digits are found.
  bool number(int min_digits, int max_digits, int& value) {
    int count = 0;
    value = 0;
    while (count < max_digits && peek() >= '0' && peek() <= '9') {
      value = value * 10 + (peek() - '0');
      ++pos_;
      ++count;
    }
    return count >= min_digits;
  }

  std::optional<PosixDateRule> date_rule() {
    PosixDateRule r;
    if (eat('J')) {
      r.kind = PosixDateRule::Kind::JulianNoLeap;
      if (!number(1, 3, r.day) || r.day < 1 || r.day > 365) return std::nullopt;
    } else if (eat('M')) {
      r.kind = PosixDateRule::Kind::MonthWeekDay;
      if (!number(1, 2, r.month) || r.month < 1 || r.month > 12) return std::nullopt;
      if (!eat('.') || !number(1, 1, r.week) || r.week < 1 || r.week > 5) return std::nullopt;
      if (!eat('.') || !number(1, 1, r.day) || r.day > 6) return std::nullopt;
    } else {
      r.kind = PosixDateRule::Kind::ZeroBasedDay;
      if (!number(1, 3, r.day) || r.day > 365) return std::nullopt;
    }
    if (eat('/')) {
      // Hours beyond 24 or below zero move the change to another day: "/50" means 02:00 two days
      // later, "/-1" means 23:00 the day before. Without a "/" the default of 02:00 stays.
      auto t = hms(167);
      if (!t) return std::nullopt;
      r.time = *t;
    }
    return r;
  }

 private:
  static bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Days from 1970-01-01 of the day a rule names in `year`.
std::int64_t rule_day(const PosixDateRule& r, int year) {
  const std::int64_t jan1 = days_from_civil(CivilDate{year, 1, 1});
  switch (r.kind) {
    case PosixDateRule::Kind::JulianNoLeap:
      // February 29 is never counted: day 60 is always March 1.
      return jan1 + r.day - 1 + (is_leap_year(year) && r.day >= 60 ? 1 : 0);
    case PosixDateRule::Kind::ZeroBasedDay:
      return jan1 + r.day;
    case PosixDateRule::Kind::MonthWeekDay: {
      const std::int64_t first = days_from_civil(CivilDate{year, r.month, 1});
      const int wd = weekday_from_days(first);
      // Adding 7 keeps the remainder from going negative. For M3.2.0 in 2024, March 1 is a Friday
      // (5), so (0 - 5 + 7) % 7 = 2 gives March 3, and one more week gives March 10.
      std::int64_t day = first + (r.day - wd + 7) % 7 + 7 * (r.week - 1);
      // Week 5 can run past the month and is then pulled back to the last such weekday: M3.5.0 in
      // 2010 first gives April 4, then March 28. Weeks 1 to 4 end by day 28.
      const std::int64_t month_end = first + days_in_month(year, r.month);
      while (day >= month_end) day -= 7;
      return day;
    }
  }
  return jan1;
}

}  // namespace

std::optional<PosixTz> parse_posix_tz(std::string_view text) {
  Cursor c(text);
  PosixTz tz;
  auto std_name = c.abbreviation();
  if (!std_name) return std::nullopt;
  tz.std_abbreviation = *std_name;
  auto std_off = c.hms(24);
  if (!std_off) return std::nullopt;
  // The string counts hours west of UTC, so "EST5" becomes -18000.
  tz.std_offset = -*std_off;
  if (c.at_end()) return tz;

  auto dst_name = c.abbreviation();
  if (!dst_name) return std::nullopt;
  tz.has_dst = true;
  tz.dst_abbreviation = *dst_name;
  tz.dst_offset = tz.std_offset + 3600;
  if (c.peek() != ',' && !c.at_end()) {
    auto dst_off = c.hms(24);
    if (!dst_off) return std::nullopt;
    tz.dst_offset = -*dst_off;
  }
  if (c.at_end()) {
    // POSIX leaves the default rule to the implementation; the usual one is
    // the United States rule since 2007.
    tz.dst_start = PosixDateRule{PosixDateRule::Kind::MonthWeekDay, 0, 2, 3, 7200};
    // The values follow the member order kind, day, week, month, time: the first Sunday in
    // November at 02:00.
    tz.dst_end = PosixDateRule{PosixDateRule::Kind::MonthWeekDay, 0, 1, 11, 7200};
    return tz;
  }
  if (!c.eat(',')) return std::nullopt;
  auto start = c.date_rule();
  if (!start || !c.eat(',')) return std::nullopt;
  auto end = c.date_rule();
  if (!end || !c.at_end()) return std::nullopt;
  tz.dst_start = *start;
  tz.dst_end = *end;
  return tz;
}

std::array<PosixTransition, 2> posix_transitions(const PosixTz& tz, int year) {
  // Each rule time is read on the clock shown just before the change. With EST5EDT in 2024, the
  // start at 02:00 EST is 07:00 UTC, while the end at 02:00 EDT is 06:00 UTC. The result has
  // meaning only when has_dst is set.
  const PosixTransition start{
      rule_day(tz.dst_start, year) * 86400 + tz.dst_start.time - tz.std_offset, true};
  const PosixTransition end{
      rule_day(tz.dst_end, year) * 86400 + tz.dst_end.time - tz.dst_offset, false};
  // Where daylight time spans the new year, as in Sydney, its end comes earlier in the calendar
  // year than its start.
  if (start.utc < end.utc) return {start, end};
  return {end, start};
}

}  // namespace tellavor::platform::tz
