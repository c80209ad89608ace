// Local birth date and time to UTC: a typed offset or the IANA zone of the
// picked city, local mean time by longitude where the zone reports "LMT",
// and the Old Style and Russian local-mean-time notes shown with the chart.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tz/civil.hpp"

namespace tellavor::app {

inline constexpr std::int32_t MAX_OFFSET_SECONDS = 57600;  // 16 hours, inclusive

struct LocalMoment {
  platform::tz::CivilDateTime local;  // the parsed input
  platform::tz::CivilDateTime utc;    // local minus applied_offset
  std::int32_t applied_offset = 0;    // seconds east of UTC
  bool ambiguous = false;             // the local time occurred twice; the first was taken
  std::optional<std::string> second_offset;     // offset text of the other occurrence
  bool local_mean_time = false;       // the zone said "LMT"; the longitude gave the offset
  std::optional<std::string> old_style;         // New Style date of the date read as Julian
  std::optional<std::string> longitude_offset;  // Russian city's local mean time, offset text
  std::string utc_instant;            // utc as "%Y-%m-%dT%H:%M:%SZ", for the astronomy engine
};

// Turns the local date ("%Y-%m-%d") and time ("%H:%M:%S" or "%H:%M") into
// UTC. offset_seconds wins over zone; zone is an exact IANA name; country
// is the picked city's ISO code; longitude in degrees east, within ±180.
// A failure is one of the Russian messages shown to the user unchanged.
std::expected<LocalMoment, std::string> resolve_local_moment(
    std::string_view date, std::string_view time, std::optional<std::int32_t> offset_seconds,
    std::optional<std::string_view> zone, std::optional<std::string_view> country,
    double longitude);

// "UTC+03:00", "UTC−04:30" (U+2212 before negative offsets), "UTC+02:30:17"
// (seconds only when not zero).
std::string format_utc_offset(std::int32_t seconds);

}  // namespace tellavor::app
