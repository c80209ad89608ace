// IANA time zones read from TZif data (RFC 8536, version 2 and later, 64-bit
// transition times, POSIX TZ footer for instants after the last transition).
// A Zone is a view over constant bytes: cheap to make, nothing is copied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/tz/posix_tz.hpp"

namespace tellavor::platform::tz {

enum class ZoneError {
  UnknownZone,   // no zone or link of that exact name
  BadHeader,     // not TZif, version 1 only, or counts that do not fit the data
  BadData,       // transitions out of order, bad type indices or abbreviations
  LeapSeconds,   // "right/" data with leap seconds is not supported
  BadFooter,     // the TZ string of the footer does not parse
};

// One local time type: total offset east of UTC (standard plus daylight
// part), whether it is daylight time, and its abbreviation ("LMT", "MSK").
struct ZoneOffset {
  std::int32_t utc_offset = 0;
  bool is_dst = false;
  std::string_view abbreviation;
  friend bool operator==(const ZoneOffset&, const ZoneOffset&) = default;
};

// The offsets under which one local date-time exists, in time order:
// none in a gap, one normally, two when the clocks were put back.
struct LocalOffsets {
  std::array<ZoneOffset, 4> items{};
  std::size_t count = 0;
  std::span<const ZoneOffset> view() const { return {items.data(), count}; }
};

class Zone {
 public:
  // Reads TZif bytes that outlive the Zone.
  static std::expected<Zone, ZoneError> from_tzif(std::string_view name,
                                                  std::span<const unsigned char> data);

  std::string_view name() const { return name_; }

  // The local time type in force at a UTC instant (Unix seconds).
  ZoneOffset offset_at(std::int64_t utc_seconds) const;

  // The offsets under which a local date-time, given as seconds from
  // 1970-01-01T00:00:00 on the local clock, exists.
  LocalOffsets local_offsets(std::int64_t local_seconds) const;

  // Explicit transition instants of the data (tests compare them with zdump).
  std::size_t transition_count() const { return timecnt_; }
  std::int64_t transition_time(std::size_t i) const;
  const std::optional<PosixTz>& footer() const { return footer_; }

 private:
  ZoneOffset type(std::size_t index) const;
  ZoneOffset type_after(std::size_t transition) const;
  template <class F>
  void visit_periods(std::int64_t lo, std::int64_t hi, F&& f) const;

  std::string_view name_;
  const unsigned char* times_ = nullptr;  // timecnt_ big-endian 64-bit instants
  const unsigned char* indices_ = nullptr;
  const unsigned char* types_ = nullptr;  // typecnt_ records of 6 bytes
  const char* chars_ = nullptr;
  std::size_t timecnt_ = 0;
  std::size_t typecnt_ = 0;
  std::size_t charcnt_ = 0;
  std::optional<PosixTz> footer_;
};

// Looks a zone or link up by its exact, case-sensitive IANA name in the
// zone data built into the program.
std::expected<Zone, ZoneError> find_zone(std::string_view name);

// Every zone and link name built in, sorted byte-wise.
std::vector<std::string_view> zone_names();

}  // namespace tellavor::platform::tz
