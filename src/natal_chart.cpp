// natal_chart: argument reading, the steps in their fixed order, the
// Russian messages and the compact NatalResponse. The ephemeris is taken
// before any input value is checked, so a missing file is always reported first.
#include "src/natal_chart.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "platform/json/reader.hpp"
#include "platform/json/record.hpp"
#include "platform/json/writer.hpp"
#include "platform/tz/civil.hpp"
#include "src/args.hpp"
#include "src/moment/moment.hpp"
#include "src/places/unicode_text.hpp"

namespace tellavor::app {

namespace json = platform::json;

namespace {

// ---------------------------------------------------------------- the argument

constexpr std::array<std::string_view, 11> FIELDS = {
    "name", "date", "time", "place", "country", "lat", "lon", "zone", "offsetSeconds", "houseSystem", "theme",
};
using json::Presence;
// Entries match FIELDS by position, and the same positions are the case numbers in
// read_natal_value, so the three must change together. Optional are 4 (country), 7 (zone) and 8
// (offsetSeconds).
constexpr std::array<Presence, 11> PRESENCE = {
    Presence::Required, Presence::Required, Presence::Required, Presence::Required,
    Presence::Optional, Presence::Required, Presence::Required, Presence::Optional,
    Presence::Optional, Presence::Required, Presence::Required,
};
// The position is the meaning: read_natal_value maps 0 to Placidus and any other index to Koch, so
// a further name would need its own branch there.
constexpr std::array<std::string_view, 2> HOUSE_SYSTEMS = {"placidus", "koch"};

// The first text is what a value of the wrong type is told it should be, the second what an array
// with too few elements is told. Unknown keys are skipped, not refused.
const json::RecordShape NATAL_INPUT_SHAPE{
    "struct NatalInput", "struct NatalInput with 11 elements", FIELDS, PRESENCE, /*reject_unknown=*/false,
};

// An explicit null clears the value, so it ends up the same as a field that was left out.
template <class Reader>
json::Status read_optional_i32(Reader& r, std::optional<std::int32_t>& out) {
  bool was_null = false;
  if (auto s = r.take_null(was_null); !s) return s;
  if (was_null) {
    out.reset();
    return {};
  }
  // The number is read into 64 bits and checked against the 32-bit limits first. 2147483648 is
  // therefore refused with a message instead of wrapping, and the cast below cannot lose anything.
  std::int64_t v = 0;
  if (auto s = json::read_signed(r, v, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), "i32");
      !s) {
    return s;
  }
  out = static_cast<std::int32_t>(v);
  return {};
}

// The record reader calls back with the position of the field it has met, and the value is stored
// at once. After a failure the input may be half filled, so the caller must drop it.
template <class Reader>
json::Status read_natal_value(Reader& r, NatalInput& in) {
  return json::read_record(r, NATAL_INPUT_SHAPE, [&](std::size_t index) -> json::Status {
    switch (index) {
      case 0: return json::read_text(r, in.name);
      case 1: return json::read_text(r, in.date);
      case 2: return json::read_text(r, in.time);
      case 3: return json::read_text(r, in.place);
      case 4: return json::read_optional_text(r, in.country);
      case 5: return json::read_double(r, in.lat);
      case 6: return json::read_double(r, in.lon);
      case 7: return json::read_optional_text(r, in.zone);
      case 8: return read_optional_i32(r, in.offset_seconds);
      case 9: {
        std::size_t k = 0;
        if (auto s = json::read_unit_variant(r, HOUSE_SYSTEMS, k); !s) return s;
        in.house_system = k == 0 ? astronomy::HouseSystem::Placidus : astronomy::HouseSystem::Koch;
        return {};
      }
      // This is position 10, the theme. A field added after it would also land here until it gets
      // its own case.
      default: return json::read_text(r, in.theme);
    }
  });
}

// ---------------------------------------------------------------- the answer

constexpr std::array<std::string_view, 11> BODY_NAMES = {
    "sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "pluto", "mean_node",
};

// The enumerator's number is the index, so BODY_NAMES must keep the order of astronomy::Body. A
// value past the table gives "unknown" instead of a read beyond its end.
std::string_view body_name(astronomy::Body b) {
  auto i = static_cast<std::size_t>(b);
  return i < BODY_NAMES.size() ? BODY_NAMES[i] : "unknown";
}

// Writes one complete JSON object. The caller must have written the key just before, because no
// key is added here.
void write_chart(json::Writer& w, const astronomy::NatalChart& chart) {
  w.begin_object();
  w.key("version").integer(chart.version);
  w.key("datetime_utc").string(chart.datetime_utc);
  w.key("jd_ut1").number(chart.jd_ut1);
  w.key("bodies").begin_array();
  for (const auto& b : chart.bodies) {
    w.begin_object();
    w.key("body").string(body_name(b.body));
    w.key("lon").number(b.lon);
    w.key("lat").number(b.lat);
    w.key("distance_au").number(b.distance_au);
    w.key("lon_speed").number(b.lon_speed);
    w.key("retrograde").boolean(b.retrograde);
    w.end_object();
  }
  w.end_array();
  // The key is written even without houses, with null as its value, so the chart object has the
  // same keys in both cases.
  w.key("houses");
  if (!chart.houses) {
    w.null();
  } else {
    const auto& h = *chart.houses;
    w.begin_object();
    w.key("system").string(astronomy::document_name(h.system));
    w.key("cusps").begin_array();
    for (double c : h.cusps) w.number(c);
    w.end_array();
    w.key("asc").number(h.asc);
    w.key("mc").number(h.mc);
    w.end_object();
  }
  w.end_object();
}

// An absent value becomes null rather than a missing key, so the response keeps its eight keys
// whatever the moment holds.
void optional_text(json::Writer& w, std::string_view key, const std::optional<std::string>& v) {
  w.key(key);
  if (v) {
    w.string(*v);
  } else {
    w.null();
  }
}

}  // namespace

std::expected<NatalInput, std::string> read_natal_args(std::string_view args_json) {
  NatalInput in;
  auto st = read_argument(args_json, NATAL_INPUT_ARG, NATAL_CHART_COMMAND,
                          [&](json::ValueReader& r) { return read_natal_value(r, in); });
  // The reader's error is already the complete answer, so it is passed on without a further
  // prefix.
  if (!st) return std::unexpected(st.error());
  return in;
}

std::string chart_title(std::string_view name) {
  std::string title(trim_white_space(name));
  if (title.empty()) title = DEFAULT_TITLE;
  return title;
}

std::string chart_label(const platform::tz::CivilDateTime& local, std::string_view offset_text,
                        std::string_view place) {
  // The format has no seconds, and they are cut rather than rounded: 04:05:59 is shown as 04:05.
  std::string label = platform::tz::format_date_time(local, LABEL_TIME_FORMAT);
  label += ' ';
  label += offset_text;
  // Trimming comes before the test for emptiness; otherwise a place of blanks would leave a
  // dangling ", " at the end of the label.
  place = trim_white_space(place);
  if (!place.empty()) {
    label += LABEL_SEPARATOR;
    label += place;
  }
  return label;
}

// Two kinds have a fixed Russian text and drop the library's message. The remaining kinds,
// including houses that stay unavailable, keep it after the prefix.
std::string compute_error_message(const astronomy::NatalError& error) {
  switch (error.kind) {
    case astronomy::NatalErrorKind::InvalidRequest: return std::string(INVALID_REQUEST_MESSAGE);
    case astronomy::NatalErrorKind::DateOutOfRange: return std::string(DATE_RANGE_MESSAGE);
    default: return std::string(COMPUTE_FAILED_PREFIX) + error.message;
  }
}

// The separator goes between messages only, so one error reads as prefix plus message.
std::string render_error_message(std::span<const document::DocumentError> errors) {
  std::string joined;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) joined += RENDER_ERROR_SEPARATOR;
    joined += errors[i].message;
  }
  return std::string(RENDER_FAILED_PREFIX) + joined;
}

namespace {

// Latitude and longitude within their limits, both bounds inclusive; a NaN
// fails both comparisons.
bool coordinates_in_range(const NatalInput& input) {
  return std::fabs(input.lat) <= LATITUDE_LIMIT && std::fabs(input.lon) <= LONGITUDE_LIMIT;
}

// The flag travels with the chart so that the response can say the houses were dropped, not just
// show null.
struct ComputedChart {
  astronomy::NatalChart chart;
  bool houses_missing = false;
};

// The chart at the UTC instant; without houses, once, when the house system
// is undefined at this place.
std::expected<ComputedChart, std::string> compute_chart(const astronomy::CompactEphemeris& ephemeris,
                                                        const NatalInput& input, const std::string& utc_instant) {
  astronomy::NatalRequest request;
  request.site = astronomy::Site{input.lat, input.lon};
  request.instant = utc_instant;
  request.house_system = input.house_system;
  bool houses_missing = false;
  auto chart = astronomy::compute_natal(ephemeris, request);
  // Only this kind is worth a second try, since it comes from the place and not from the instant.
  // Other failures go straight to the message below.
  if (!chart && chart.error().kind == astronomy::NatalErrorKind::HousesUnavailable) {
    // Without a site the request asks for the bodies alone. The instant stays the same, and an
    // error from this second attempt replaces the first one.
    request.site.reset();
    houses_missing = true;
    chart = astronomy::compute_natal(ephemeris, request);
  }
  if (!chart) return std::unexpected(compute_error_message(chart.error()));
  return ComputedChart{std::move(*chart), houses_missing};
}

// The chart document with its title and label, drawn with the page's theme
// as given.
std::expected<std::string, std::string> draw_chart(const NatalInput& input, const LocalMoment& moment,
                                                   const astronomy::NatalChart& chart, std::string_view offset) {
  const std::string title = chart_title(input.name);
  const std::string label = chart_label(moment.local, offset, input.place);
  // Title and label are checked while the document is built, so a control character in the name or
  // place is refused here, after the chart was computed. The error has the same type as a
  // computation error and shares its texts.
  auto doc = astronomy::chart_document_json(chart, title, label);
  if (!doc) return std::unexpected(compute_error_message(doc.error()));
  // The theme is passed as a present value even when it is an empty string, so the renderer judges
  // it and no default is chosen here.
  auto svg = document::render_chart_document(*doc, std::optional<std::string_view>(input.theme));
  if (!svg) return std::unexpected(render_error_message(svg.error()));
  // Moves the text out of the expected, which saves copying the whole SVG.
  return std::move(*svg);
}

std::string write_response(std::string_view svg, const ComputedChart& computed, std::string_view offset,
                           const LocalMoment& moment) {
  json::Writer w;
  // The escaped SVG and about 2 KB of chart data, in one allocation.
  w.reserve(svg.size() + svg.size() / 4 + 4096);
  w.begin_object();
  w.key("svg").string(svg);
  w.key("chart");
  write_chart(w, computed.chart);
  w.key("offset").string(offset);
  w.key("ambiguous").boolean(moment.ambiguous);
  optional_text(w, "secondOffset", moment.second_offset);
  w.key("housesMissing").boolean(computed.houses_missing);
  optional_text(w, "oldStyle", moment.old_style);
  optional_text(w, "longitudeOffset", moment.longitude_offset);
  w.end_object();
  return w.take();
}

}  // namespace

std::expected<std::string, std::string> natal_chart(Engine& engine, const ResolveResource& resolve,
                                                    const NatalInput& input) {
  // The ephemeris comes before any value is looked at.
  auto ephemeris = engine.ephemeris(resolve);
  if (!ephemeris) return std::unexpected(ephemeris.error());
  if (!coordinates_in_range(input)) return std::unexpected(std::string(COORDINATES_MESSAGE));
  // The longitude is an input because local mean time is derived from it, so the coordinate check
  // above must come first to keep a NaN or an out-of-range value out of that calculation.
  auto moment = resolve_local_moment(input.date, input.time, input.offset_seconds, input.zone, input.country,
                                     input.lon);
  if (!moment) return std::unexpected(moment.error());
  // The first star opens the expected, the second follows the handle the engine returned to the
  // loaded ephemeris.
  auto computed = compute_chart(**ephemeris, input, moment->utc_instant);
  if (!computed) return std::unexpected(computed.error());
  // Formatted once, because the drawn label and the response must show the same offset text.
  const std::string offset = format_utc_offset(moment->applied_offset);
  auto svg = draw_chart(input, *moment, computed->chart, offset);
  if (!svg) return std::unexpected(svg.error());
  return write_response(*svg, *computed, offset, *moment);
}

}  // namespace tellavor::app
