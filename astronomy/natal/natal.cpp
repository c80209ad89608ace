// compute_natal: instant grammar, Julian day, range check against the loaded
// file, houses, then the eleven bodies with speeds turned from TT to UT days.
// Precession and nutation are evaluated once per distinct instant of the chart.
#include "astronomy/natal/natal.hpp"

#include <charconv>
#include <cmath>

#include "astronomy/positions/debug_text.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {
namespace {

constexpr std::string_view GRAMMAR = "expected YYYY-MM-DDTHH:MM:SS[.fraction]Z";

struct Instant {
  std::int32_t year;
  std::uint8_t month, day;
  double hours;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Expects digits in the whole range and checks nothing itself; parse_instant tests those positions
// first.
int number(std::string_view s, std::size_t pos, std::size_t len) {
  int v = 0;
  for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

std::optional<Instant> parse_instant(std::string_view s) {
  // Twenty characters is the shortest form, without a fraction. This test also keeps the fixed
  // indexes below inside the text.
  if (s.size() < 20 || s.back() != 'Z') return std::nullopt;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
    if (!digit(s[i])) return std::nullopt;
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
    return std::nullopt;
  // A fraction needs the point and at least one digit before Z, so 22 characters is the least; 21
  // would leave a bare point.
  if (s.size() != 20) {
    if (s[19] != '.' || s.size() < 22) return std::nullopt;
    for (std::size_t i = 20; i + 1 < s.size(); ++i)
      if (!digit(s[i])) return std::nullopt;
  }
  const int hour = number(s, 11, 2), minute = number(s, 14, 2), second = number(s, 17, 2);
  // Second 60 is refused, so a leap second cannot be given. Month and day are left to
  // calendar_to_jd.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

  double seconds = 0;
  // Seconds and fraction are read as one decimal number, without the Z. from_chars ignores the
  // locale and must consume the whole piece.
  const std::string_view sec = s.substr(17, s.size() - 1 - 17);
  const auto r = std::from_chars(sec.data(), sec.data() + sec.size(), seconds);
  if (r.ec != std::errc() || r.ptr != sec.data() + sec.size()) return std::nullopt;
  double hours = hour + (minute + seconds / 60.0) / 60.0;
  // The largest double below 24. A long run of nines rounds to 60.0 seconds, and 23 + (59 + 60.0 /
  // 60) / 60 would give 24, an hour of the next day.
  constexpr double LAST_BEFORE_24 = 23.999999999999996;
  if (hours > LAST_BEFORE_24) hours = LAST_BEFORE_24;
  return Instant{number(s, 0, 4), static_cast<std::uint8_t>(number(s, 5, 2)),
                 static_cast<std::uint8_t>(number(s, 8, 2)), hours};
}

// Unusable site values count as a bad request. A time failure counts as a failed computation,
// because the instant has passed its own checks by then. Other kinds, a polar latitude among them,
// mean that the houses cannot be had.
NatalErrorKind houses_kind(HousesError::Kind k) {
  switch (k) {
    case HousesError::Kind::NonFinite:
    case HousesError::Kind::InvalidSite:
      return NatalErrorKind::InvalidRequest;
    case HousesError::Kind::Time:
      return NatalErrorKind::ComputationFailed;
    default:
      return NatalErrorKind::HousesUnavailable;
  }
}

}  // namespace

// Holds only while BODY_TABLE lists the bodies in the order of the enum values.
std::string_view debug_name(Body b) noexcept { return BODY_TABLE[static_cast<std::size_t>(b)].name; }

std::string fmt_ephemeris_error(const EphemerisError& e) {
  std::string out;
  if (e.kind == EphemerisError::Kind::Open) {
    out = "opening DE441 data at " + e.path + ": JPL: " + debug_form(e.jpl);
  } else {
    out = std::string(debug_name(e.body)) + " at JD ";
    append_display_f64(out, e.jd);
    out += ' ';
    out += e.scale;
    out += ": astronomy: ";
    out += debug_form(e.astronomy);
  }
  return out;
}

std::expected<NatalChart, NatalError> compute_natal(const EphemerisSource& provider,
                                                    const NatalRequest& request) {
  const auto instant = parse_instant(request.instant);
  if (!instant)
    return std::unexpected(NatalError{std::string(GRAMMAR), NatalErrorKind::InvalidRequest});
  const auto jd_or = calendar_to_jd(instant->year, instant->month, instant->day, instant->hours);
  if (!jd_or) {
    return std::unexpected(NatalError{
        "time: " + std::string(debug_form(jd_or.error())),
        jd_or.error() == TimeError::OutOfRange ? NatalErrorKind::DateOutOfRange
                                               : NatalErrorKind::InvalidRequest});
  }
  const double jd = *jd_or;
  const auto [first, end] = provider.supported_jd_range();
  // The end of the range is excluded. Written as a negation, the test would refuse a NaN too.
  if (!(jd >= first && jd < end))
    return std::unexpected(NatalError{"time: " + std::string(debug_form(TimeError::OutOfRange)),
                                      NatalErrorKind::DateOutOfRange});

  // Every body and the houses share the same five TT instants, whose frames
  // are made together.
  const double tt = jd + delta_t(jd) / 86400.0;
  // One memo serves the houses and the bodies; it is local to the call, so it carries nothing from
  // one chart to the next.
  InstantMemo memo;
  memo.speed_frames(tt, SPEED_STEP);
  NatalChart chart;
  chart.datetime_utc = request.instant;
  chart.jd_ut1 = jd;
  // The houses come first, so when they fail no body is computed and theirs is the error reported.
  if (request.site) {
    const auto h =
        compute_houses(jd, request.site->lat_deg, request.site->lon_deg, request.house_system, memo);
    if (!h)
      return std::unexpected(
          NatalError{"houses: " + debug_form(h.error()), houses_kind(h.error().kind)});
    chart.houses = *h;
  }

  // d(TT)/d(UT) from the five-point derivative of delta T.
  const double rate =
      1 + (8 * (delta_t(jd + 1.0 / 32) - delta_t(jd - 1.0 / 32)) -
           (delta_t(jd + 1.0 / 16) - delta_t(jd - 1.0 / 16))) /
              0.375 / 86400.0;
  for (std::size_t i = 0; i < BODY_TABLE.size(); ++i) {
    const BodyInfo& info = BODY_TABLE[i];
    const auto place = body_position(provider, info.kind, info.naif, jd, tt, memo);
    if (!place) {
      // The first body that fails ends the whole request; no partly filled chart is returned.
      return std::unexpected(NatalError{
          fmt_ephemeris_error(EphemerisError::astronomy_failure(place.error(), "UT1", jd, info.body)),
          NatalErrorKind::ComputationFailed});
    }
    BodyPosition& out = chart.bodies[i];
    out.body = info.body;
    out.lon = place->lon;
    out.lat = place->lat;
    out.distance_au = place->distance;
    // rate is days of TT per day of UT, so the product is per day of UT. Its divisor 0.375 is 12
    // steps of 1/32 day, and 86400 turns seconds into days: a delta T growing one second a day
    // gives (8 * 0.0625 - 0.125) / 0.375 = 1, hence a rate of 1 + 1/86400.
    out.lon_speed = place->lon_speed * rate;
    // Taken from the stored speed, so flag and speed agree; a speed of exactly zero counts as
    // direct.
    out.retrograde = out.lon_speed < 0;
  }
  return chart;
}

}  // namespace tellavor::astronomy
