// TZif reading (RFC 8536) and local-time lookup. Only the version 2+ data
// block with 64-bit times is used; instants after the last transition follow
// the footer's POSIX TZ rule, so dates far beyond 2037 keep the current rule.
#include "platform/tz/zone.hpp"

#include <algorithm>
#include <limits>

#include "platform/tz/civil.hpp"
#include "platform/tz/embedded.hpp"

namespace tellavor::platform::tz {
namespace {

constexpr std::size_t HEADER_SIZE = 44;
// RFC 8536: a UT offset must lie in [-89999, 93599] seconds, and so the
// local seconds of one instant differ from it by less than this.
constexpr std::int64_t MAX_OFFSET_SPAN = 93600;
constexpr std::int64_t MIN_TIME = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t MAX_TIME = std::numeric_limits<std::int64_t>::max();

std::uint32_t load_be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::int64_t load_be64(const unsigned char* p) {
  const std::uint64_t hi = load_be32(p);
  const std::uint64_t lo = load_be32(p + 4);
  return static_cast<std::int64_t>((hi << 32) | lo);
}

struct Counts {
  std::uint64_t isut, isstd, leap, time, type, chars;
};

bool read_header(std::span<const unsigned char> data, std::size_t at, Counts& c, char& version) {
  if (data.size() < at + HEADER_SIZE) return false;
  const unsigned char* p = data.data() + at;
  if (p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' || p[3] != 'f') return false;
  version = static_cast<char>(p[4]);
  c.isut = load_be32(p + 20);
  c.isstd = load_be32(p + 24);
  c.leap = load_be32(p + 28);
  c.time = load_be32(p + 32);
  c.type = load_be32(p + 36);
  c.chars = load_be32(p + 40);
  return true;
}

int year_of(std::int64_t seconds) {
  // Far outside any calendar the rule could matter for; keeps the year an int.
  constexpr std::int64_t LIMIT = 10'000'000'000'000;
  seconds = std::clamp(seconds, -LIMIT, LIMIT);
  std::int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) --days;
  return civil_from_days(days).year;
}

}  // namespace

std::expected<Zone, ZoneError> Zone::from_tzif(std::string_view name,
                                               std::span<const unsigned char> data) {
  Counts v1{};
  char version = 0;
  if (!read_header(data, 0, v1, version) || version < '2') {
    return std::unexpected(ZoneError::BadHeader);
  }
  const std::uint64_t v1_size = v1.time * 5 + v1.type * 6 + v1.chars + v1.leap * 8 + v1.isstd +
                                v1.isut;
  const std::size_t second = HEADER_SIZE + v1_size;
  Counts c{};
  char version2 = 0;
  if (v1_size > data.size() || !read_header(data, second, c, version2) || version2 < '2') {
    return std::unexpected(ZoneError::BadHeader);
  }
  if (c.type == 0 || c.chars == 0 || (c.isstd != 0 && c.isstd != c.type) ||
      (c.isut != 0 && c.isut != c.type) || c.time > data.size() || c.type > 256) {
    return std::unexpected(ZoneError::BadHeader);
  }
  if (c.leap != 0) return std::unexpected(ZoneError::LeapSeconds);
  const std::uint64_t body = c.time * 9 + c.type * 6 + c.chars + c.leap * 12 + c.isstd + c.isut;
  const std::size_t body_at = second + HEADER_SIZE;
  if (body > data.size() - body_at) return std::unexpected(ZoneError::BadHeader);

  Zone z;
  z.name_ = name;
  z.timecnt_ = c.time;
  z.typecnt_ = c.type;
  z.charcnt_ = c.chars;
  z.times_ = data.data() + body_at;
  z.indices_ = z.times_ + c.time * 8;
  z.types_ = z.indices_ + c.time;
  z.chars_ = reinterpret_cast<const char*>(z.types_ + c.type * 6);
  if (z.chars_[c.chars - 1] != '\0') return std::unexpected(ZoneError::BadData);

  for (std::size_t i = 0; i < z.timecnt_; ++i) {
    if (z.indices_[i] >= z.typecnt_) return std::unexpected(ZoneError::BadData);
    if (i > 0 && z.transition_time(i) <= z.transition_time(i - 1)) {
      return std::unexpected(ZoneError::BadData);
    }
  }
  for (std::size_t i = 0; i < z.typecnt_; ++i) {
    const unsigned char* t = z.types_ + i * 6;
    const auto off = static_cast<std::int32_t>(load_be32(t));
    if (off < -89999 || off > 93599 || t[4] > 1 || t[5] >= z.charcnt_) {
      return std::unexpected(ZoneError::BadData);
    }
  }

  // Footer: "\n" TZ-string "\n"; an empty string means no rule.
  const std::size_t footer_at = body_at + body;
  if (footer_at >= data.size() || data[footer_at] != '\n') {
    return std::unexpected(ZoneError::BadFooter);
  }
  const char* footer_begin = reinterpret_cast<const char*>(data.data() + footer_at + 1);
  const std::string_view rest(footer_begin, data.size() - footer_at - 1);
  const std::size_t nl = rest.find('\n');
  if (nl == std::string_view::npos) return std::unexpected(ZoneError::BadFooter);
  if (nl > 0) {
    z.footer_ = parse_posix_tz(rest.substr(0, nl));
    if (!z.footer_) return std::unexpected(ZoneError::BadFooter);
  }
  return z;
}

std::int64_t Zone::transition_time(std::size_t i) const { return load_be64(times_ + i * 8); }

ZoneOffset Zone::type(std::size_t index) const {
  const unsigned char* t = types_ + index * 6;
  return ZoneOffset{static_cast<std::int32_t>(load_be32(t)), t[4] != 0,
                    std::string_view(chars_ + t[5])};
}

ZoneOffset Zone::type_after(std::size_t transition) const { return type(indices_[transition]); }

// Calls f(start, end, offset) for each period [start, end) of constant local
// time type, in time order, from the one holding `lo` to the one holding
// `hi`. Periods before the first transition use type 0 (RFC 8536).
template <class F>
void Zone::visit_periods(std::int64_t lo, std::int64_t hi, F&& f) const {
  const std::size_t n = timecnt_;
  // Number of transitions at or before lo: the period holding lo is next.
  std::size_t first = 0;
  std::size_t count = n;
  while (count > 0) {
    const std::size_t half = count / 2;
    if (transition_time(first + half) <= lo) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  for (std::size_t i = first; i < n; ++i) {
    const std::int64_t start = i == 0 ? MIN_TIME : transition_time(i - 1);
    const std::int64_t end = transition_time(i);
    f(start, end, i == 0 ? type(0) : type_after(i - 1));
    if (end > hi) return;
  }

  const std::int64_t start = n == 0 ? MIN_TIME : transition_time(n - 1);
  if (!footer_ || !footer_->has_dst) {
    ZoneOffset last = n > 0 ? type_after(n - 1) : type(0);
    if (n == 0 && footer_) last = ZoneOffset{footer_->std_offset, false, footer_->std_abbreviation};
    f(start, MAX_TIME, last);
    return;
  }

  const PosixTz& rule = *footer_;
  const ZoneOffset standard{rule.std_offset, false, rule.std_abbreviation};
  const ZoneOffset daylight{rule.dst_offset, true, rule.dst_abbreviation};
  const int y0 = year_of(std::max(lo, start)) - 1;
  const int y1 = year_of(hi) + 1;
  std::int64_t cur_start = start;
  ZoneOffset cur = n > 0 ? type_after(n - 1) : standard;
  bool seen = false;
  for (int year = y0; year <= y1; ++year) {
    for (const PosixTransition& t : posix_transitions(rule, year)) {
      if (t.utc <= start) continue;
      if (!seen) {
        // Changes alternate, so the state before the first one seen is the
        // other one; it agrees with the last explicit type in valid data.
        cur = t.to_dst ? standard : daylight;
        seen = true;
      }
      const ZoneOffset next = t.to_dst ? daylight : standard;
      if (t.utc > lo) {
        f(cur_start, t.utc, cur);
        if (t.utc > hi) return;
      }
      cur_start = t.utc;
      cur = next;
    }
  }
  f(cur_start, MAX_TIME, cur);
}

ZoneOffset Zone::offset_at(std::int64_t utc_seconds) const {
  ZoneOffset found = type(0);
  visit_periods(utc_seconds, utc_seconds,
                [&](std::int64_t start, std::int64_t end, const ZoneOffset& off) {
                  if (start <= utc_seconds && utc_seconds < end) found = off;
                });
  return found;
}

LocalOffsets Zone::local_offsets(std::int64_t local_seconds) const {
  // Seconds this near the ends of the 64-bit range name no civil time; pulling them in
  // keeps the window and the offset arithmetic below from overflowing.
  local_seconds = std::clamp(local_seconds, MIN_TIME + MAX_OFFSET_SPAN, MAX_TIME - MAX_OFFSET_SPAN);
  LocalOffsets out;
  visit_periods(local_seconds - MAX_OFFSET_SPAN, local_seconds + MAX_OFFSET_SPAN,
                [&](std::int64_t start, std::int64_t end, const ZoneOffset& off) {
                  const std::int64_t utc = local_seconds - off.utc_offset;
                  if (start <= utc && utc < end && out.count < out.items.size()) {
                    out.items[out.count++] = off;
                  }
                });
  return out;
}

std::expected<Zone, ZoneError> find_zone(std::string_view name) {
  const std::span<const EmbeddedZone> index = embedded_zones();
  const auto it = std::lower_bound(index.begin(), index.end(), name,
                                   [](const EmbeddedZone& z, std::string_view n) { return z.name < n; });
  if (it == index.end() || it->name != name) return std::unexpected(ZoneError::UnknownZone);
  const std::span<const unsigned char> all = embedded_zone_data();
  if (it->offset > all.size() || it->size > all.size() - it->offset) {
    return std::unexpected(ZoneError::BadHeader);
  }
  return Zone::from_tzif(it->name, all.subspan(it->offset, it->size));
}

std::vector<std::string_view> zone_names() {
  std::vector<std::string_view> names;
  names.reserve(embedded_zones().size());
  for (const EmbeddedZone& z : embedded_zones()) names.push_back(z.name);
  return names;
}

}  // namespace tellavor::platform::tz
