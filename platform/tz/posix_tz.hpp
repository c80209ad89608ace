// POSIX TZ strings as found in the footer of a TZif file (RFC 8536 section 3.3,
// with its extensions: hours up to 167 and negative rule times). Offsets here
// are seconds EAST of UTC, the opposite sign of the string's own notation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tellavor::platform::tz {

struct PosixDateRule {
  enum class Kind { JulianNoLeap, ZeroBasedDay, MonthWeekDay };
  Kind kind = Kind::MonthWeekDay;
  int day = 0;      // Jn: 1..365; n: 0..365; M: weekday 0 (Sunday)..6
  int week = 0;     // M only: 1..5, 5 = last
  int month = 0;    // M only: 1..12
  std::int32_t time = 7200;  // local wall-clock seconds after 00:00 of that day
};

struct PosixTz {
  std::string_view std_abbreviation;
  std::int32_t std_offset = 0;  // east of UTC
  bool has_dst = false;
  std::string_view dst_abbreviation;
  std::int32_t dst_offset = 0;  // east of UTC
  PosixDateRule dst_start;      // given in standard time
  PosixDateRule dst_end;        // given in daylight time
};

// One change of the rule: at `utc` (Unix seconds) the clocks go to daylight
// time (to_dst) or back to standard time.
struct PosixTransition {
  std::int64_t utc = 0;
  bool to_dst = false;
};

// Parses a whole TZ string; the abbreviations are views into `text`.
std::optional<PosixTz> parse_posix_tz(std::string_view text);

// The two changes of `year`, in time order (the end before the start when
// both fall on the same instant, as in a zone on daylight time all year).
std::array<PosixTransition, 2> posix_transitions(const PosixTz& tz, int year);

}  // namespace tellavor::platform::tz
