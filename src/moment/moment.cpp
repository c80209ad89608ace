// Local time to UTC for the natal chart command. The zone offsets come from
// the built-in IANA data (platform/tz); the Old Style note converts through
// the Julian day number (Fliegel and Van Flandern's integer formulas).
#include "src/moment/moment.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/tz/zone.hpp"

namespace tellavor::app {
namespace {

namespace tz = platform::tz;

// Converts a birth date and time to UTC in one pass: parse, check the range, pick an offset,
// subtract it, then attach notes that leave the UTC result alone. A typed offset takes precedence;
// otherwise the zone supplies one, replaced by an offset from the longitude when the zone reports
// LMT. Each failure returns at once with one of these messages, so the order of the checks decides
// which one the user sees.
constexpr std::string_view DATE_MESSAGE = "Проверьте дату рождения.";
constexpr std::string_view TIME_MESSAGE = "Проверьте время рождения.";
constexpr std::string_view RANGE_MESSAGE =
    "Расчёт доступен для дат с 1 января 1800 года по 31 декабря 2200 года. У краёв диапазона "
    "время по Гринвичу может выйти за его пределы — проверьте дату и время.";
constexpr std::string_view OFFSET_MESSAGE = "Смещение от UTC должно быть в пределах ±16 часов.";
constexpr std::string_view NO_PLACE_MESSAGE =
    "Выберите город из списка или задайте смещение от UTC.";
constexpr std::string_view ZONE_MESSAGE = "Неизвестный часовой пояс.";
constexpr std::string_view GAP_MESSAGE =
    "Такого времени в этом месте не было: в этот момент переводили часы вперёд. Проверьте время "
    "или задайте смещение от UTC вручную.";

// Both ends of this range are accepted, while the two limits after it are exclusive: 1918-02-13
// still gets the Old Style note and 1918-02-14 does not.
constexpr tz::CivilDate FIRST_DATE{1800, 1, 1};
constexpr tz::CivilDate LAST_DATE{2200, 12, 31};
constexpr tz::CivilDate OLD_STYLE_LIMIT{1918, 2, 14};
constexpr tz::CivilDate RUSSIAN_MEAN_TIME_LIMIT{1919, 7, 1};
constexpr double SECONDS_PER_DEGREE = 240.0;
// In seconds; a difference of exactly 60 either way already produces the note.
constexpr std::int32_t RUSSIAN_NOTE_THRESHOLD = 60;

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

// Local mean time of a longitude: 240 s per degree, halves away from zero.
std::optional<std::int32_t> mean_time_offset(double longitude) {
  const double seconds = std::round(SECONDS_PER_DEGREE * longitude);
  // This test must precede the cast, since converting NaN or an out-of-range double to an integer
  // is undefined. Longitude 37.6173 gives 9028.152, rounded to 9028 s.
  if (!std::isfinite(seconds) || std::fabs(seconds) > MAX_OFFSET_SECONDS) return std::nullopt;
  return static_cast<std::int32_t>(seconds);
}

// The Julian calendar date y-m-d on the Gregorian calendar, through the
// Julian day number; integer division throughout.
tz::CivilDate julian_to_gregorian(const tz::CivilDate& d) {
  // January and February count as months 10 and 11 of the previous year, which puts the leap day
  // at the end of the shifted year. For 1900-01-01, a = 1, y = 6699, m = 10 and j = 2415033.
  const std::int64_t a = d.month <= 2 ? 1 : 0;
  const std::int64_t y = d.year + 4800 - a;
  const std::int64_t m = d.month + 12 * a - 3;
  const std::int64_t j = d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083;
  const std::int64_t p = j + 32044;
  // Splits the day count into centuries q, years s within the century, days t and March-based
  // months u. Continuing the example, p = 2447077 gives q = 66, s = 99, t = 318, u = 10, which is
  // 1900-01-13.
  const std::int64_t q = (4 * p + 3) / 146097;
  const std::int64_t r = p - (146097 * q) / 4;
  const std::int64_t s = (4 * r + 3) / 1461;
  const std::int64_t t = r - (1461 * s) / 4;
  const std::int64_t u = (5 * t + 2) / 153;
  return tz::CivilDate{static_cast<int>(100 * q + s - 4800 + u / 10),
                       static_cast<int>(u + 3 - 12 * (u / 10)),
                       static_cast<int>(t - (153 * u + 2) / 5 + 1)};
}

}  // namespace

std::string format_utc_offset(std::int32_t seconds) {
  // Widened first so that even the smallest int32 has a magnitude. The sign is kept apart from the
  // digits, so -1800 still shows its minus although the hours are 00.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(seconds));
  const long long h = magnitude / 3600;
  const long long m = magnitude / 60 % 60;
  const long long s = magnitude % 60;
  char buf[48];
  const char* sign = seconds < 0 ? "\u2212" : "+";
  if (s != 0) {
    std::snprintf(buf, sizeof buf, "UTC%s%02lld:%02lld:%02lld", sign, h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "UTC%s%02lld:%02lld", sign, h, m);
  }
  return buf;
}

std::expected<LocalMoment, std::string> resolve_local_moment(
    std::string_view date, std::string_view time, std::optional<std::int32_t> offset_seconds,
    std::optional<std::string_view> zone, std::optional<std::string_view> country,
    double longitude) {
  const auto local_date = tz::parse_date(date, "%Y-%m-%d");
  if (!local_date) return fail(DATE_MESSAGE);
  auto local_time = tz::parse_time(time, "%H:%M:%S");
  if (!local_time) local_time = tz::parse_time(time, "%H:%M");
  if (!local_time) return fail(TIME_MESSAGE);
  // Compares the local date, before any offset is applied.
  if (*local_date < FIRST_DATE || *local_date > LAST_DATE) return fail(RANGE_MESSAGE);

  LocalMoment out;
  out.local = tz::CivilDateTime{*local_date, *local_time};

  // Tests presence, not value: a typed 0 means UTC itself and still overrides the zone.
  if (offset_seconds) {
    if (*offset_seconds > MAX_OFFSET_SECONDS || *offset_seconds < -MAX_OFFSET_SECONDS) {
      return fail(OFFSET_MESSAGE);
    }
    out.applied_offset = *offset_seconds;
  } else {
    if (!zone) return fail(NO_PLACE_MESSAGE);
    const auto found = tz::find_zone(*zone);
    if (!found) return fail(ZONE_MESSAGE);
    const tz::LocalOffsets offsets = found->local_offsets(tz::to_seconds(out.local));
    // No offset means the clocks skipped this local time; two or more mean it occurred repeatedly,
    // and the first is taken.
    if (offsets.count == 0) return fail(GAP_MESSAGE);
    const tz::ZoneOffset& taken = offsets.items[0];
    out.applied_offset = taken.utc_offset;
    if (offsets.count >= 2) {
      out.ambiguous = true;
      out.second_offset = format_utc_offset(offsets.items[1].utc_offset);
    }
    // The zone's LMT belongs to its reference place, so the birthplace's longitude replaces it.
    // The second offset came from the zone as well and is dropped with it.
    if (taken.abbreviation == "LMT") {
      const auto mean = mean_time_offset(longitude);
      if (!mean) return fail(OFFSET_MESSAGE);
      out.applied_offset = *mean;
      out.ambiguous = false;
      out.second_offset.reset();
      out.local_mean_time = true;
    }
  }

  // Offsets count east as positive, hence the minus: 14:30 at 14400 s becomes 10:30 UTC.
  out.utc = tz::add_seconds(out.local, -static_cast<std::int64_t>(out.applied_offset));

  if (*local_date < OLD_STYLE_LIMIT) {
    const tz::CivilDate g = julian_to_gregorian(*local_date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%d", g.day, g.month, g.year);
    out.old_style = buf;
  }

  // Skipped for a typed offset, and when mean time was already applied, as the difference would be
  // zero. With 7200 s applied and a mean of 9028 s, the difference of 1828 yields the note
  // "UTC+02:30:28".
  if (!offset_seconds && country && *country == "RU" && *local_date < RUSSIAN_MEAN_TIME_LIMIT &&
      !out.local_mean_time) {
    const auto mean = mean_time_offset(longitude);
    // An unusable longitude only omits the note here, whereas in the LMT branch it fails the whole
    // call.
    if (mean) {
      const std::int64_t diff = static_cast<std::int64_t>(*mean) - out.applied_offset;
      if (diff >= RUSSIAN_NOTE_THRESHOLD || diff <= -RUSSIAN_NOTE_THRESHOLD) {
        out.longitude_offset = format_utc_offset(*mean);
      }
    }
  }

  out.utc_instant = tz::format_date_time(out.utc, "%Y-%m-%dT%H:%M:%SZ");
  return out;
}

}  // namespace tellavor::app
