// Reading the chart document's records. Each record names its keys in declaration order
// with their presence; the alternatives are buffered as neutral values and matched
// against their forms in a fixed order, so a failure inside one form never leaks out.
#include "adapters/json/records.hpp"

#include <array>
#include <limits>
#include <string_view>

#include "platform/json/record.hpp"

namespace tellavor::document {

namespace json = platform::json;
using json::Peek;
using json::Presence;
using json::read_optional;
using json::Status;
using json::TextReader;
using json::Value;

namespace {

// One-letter names keep each presence table short enough to line up by eye with the key table
// above it.
constexpr Presence R = Presence::Required;
constexpr Presence O = Presence::Optional;
constexpr Presence D = Presence::Defaulted;

// The position of a key ties three things together: its entry here, its entry in the presence
// table, and the case number in the matching read function. "charts" is entry 2, so it is required
// and read by case 2 of read_document. Moving a key means changing all three. The last key of each
// record is read by the default branch, so a key appended without a new case would be read as if
// it were the old last one.
constexpr std::array<std::string_view, 4> DOCUMENT_KEYS = {"version", "settings", "charts",
                                                           "aspects"};
constexpr std::array<Presence, 4> DOCUMENT_PRESENCE = {R, O, R, D};
constexpr std::array<std::string_view, 7> SETTINGS_KEYS = {"title",   "theme", "canvas", "orient",
                                                           "display", "kinds", "orbs"};
constexpr std::array<Presence, 7> SETTINGS_PRESENCE = {O, O, O, O, O, O, O};
constexpr std::array<std::string_view, 13> WHEEL_KEYS = {
    "id",   "title",  "accent", "label", "ref", "display", "house_system",
    "node", "lilith", "asc",    "mc",    "houses", "bodies"};
// The single R stands at index 12, which is "bodies"; the twelve keys before it may be left out.
constexpr std::array<Presence, 13> WHEEL_PRESENCE = {O, O, O, O, O, O, O, O, O, O, O, O, R};
constexpr std::array<std::string_view, 5> DISPLAY_KEYS = {"houses", "angles", "asc_dsc", "mc_ic",
                                                          "labels"};
constexpr std::array<Presence, 5> DISPLAY_PRESENCE = {O, O, O, O, O};
constexpr std::array<std::string_view, 3> PLACEMENT_KEYS = {"body", "lon", "retrograde"};
constexpr std::array<Presence, 3> PLACEMENT_PRESENCE = {R, R, D};
constexpr std::array<std::string_view, 5> LAYER_KEYS = {"charts", "mode", "kinds", "orbs",
                                                        "lines"};
constexpr std::array<Presence, 5> LAYER_PRESENCE = {R, O, O, O, D};
constexpr std::array<std::string_view, 3> LINE_KEYS = {"from", "kind", "to"};
constexpr std::array<Presence, 3> LINE_PRESENCE = {R, R, R};

// The element count is spelled out in the text and not computed, so it has to be edited by hand
// whenever a key is added to or removed from the table.
const json::RecordShape DOCUMENT{"struct Document", "struct Document with 4 elements",
                                  DOCUMENT_KEYS, DOCUMENT_PRESENCE, true};
const json::RecordShape SETTINGS{"struct Settings", "struct Settings with 7 elements",
                                  SETTINGS_KEYS, SETTINGS_PRESENCE, true};
const json::RecordShape WHEEL{"struct Wheel", "struct Wheel with 13 elements", WHEEL_KEYS,
                               WHEEL_PRESENCE, true};
const json::RecordShape DISPLAY{"struct Display", "struct Display with 5 elements", DISPLAY_KEYS,
                                 DISPLAY_PRESENCE, true};
const json::RecordShape PLACEMENT{"struct Placement", "struct Placement with 3 elements",
                                   PLACEMENT_KEYS, PLACEMENT_PRESENCE, true};
const json::RecordShape LAYER{"struct Layer", "struct Layer with 5 elements", LAYER_KEYS,
                               LAYER_PRESENCE, true};
const json::RecordShape LINE{"struct Line", "struct Line with 3 elements", LINE_KEYS,
                              LINE_PRESENCE, true};

// A wheel places each of the thirteen bodies at most once.
constexpr std::size_t chart_body_count = 13;

// These texts are the whole report for a value that fits no form. They don't say which member or
// list item was at fault, because the matchers return only true or false.
constexpr std::string_view NO_ORIENTATION =
    "data did not match any variant of untagged enum Orientation";
constexpr std::string_view NO_KINDS = "data did not match any variant of untagged enum Kinds";
// Used for the kind of a single line. A bad item inside a list of kinds is reported with NO_KINDS
// instead, since match_kinds rejects the list as a whole.
constexpr std::string_view NO_KIND = "data did not match any variant of untagged enum Kind";
constexpr std::string_view NO_POSITION =
    "data did not match any variant of untagged enum Position";

// --- Matching buffered values against the alternative forms ------------------------------

bool match_kind(const Value& v, Kind& out) {
  // Any string fits, even an empty or unknown name; whether the name means something is not
  // decided here.
  if (v.kind == Value::Kind::String) {
    out = KindName{v.string};
    return true;
  }
  // The range test must come before the cast: 65535 is accepted, while 65536 would wrap to 0 and
  // pass as a different angle. Numbers not held as Unsigned are refused whatever their value.
  if (v.kind == Value::Kind::Number && v.number.kind == json::Number::Kind::Unsigned &&
      v.number.u <= std::numeric_limits<std::uint16_t>::max()) {
    out = KindAngle{static_cast<std::uint16_t>(v.number.u)};
    return true;
  }
  return false;
}

// Accepts one string or an array whose items each pass match_kind. An empty array fits and gives
// an empty list, which is a different result from an absent key.
bool match_kinds(const Value& v, Kinds& out) {
  if (v.kind == Value::Kind::String) {
    out = KindsNamed{v.string};
    return true;
  }
  if (v.kind == Value::Kind::Array) {
    // Items are gathered in a local list so that a misfit halfway through leaves out untouched.
    KindsList list;
    list.kinds.reserve(v.items.size());
    for (const Value& item : v.items) {
      Kind k;
      if (!match_kind(item, k)) return false;
      list.kinds.push_back(std::move(k));
    }
    out = std::move(list);
    return true;
  }
  return false;
}

// Accepts a string, or an object holding exactly one member, "asc", with a string value.
bool match_orientation(const Value& v, Orientation& out) {
  if (v.kind == Value::Kind::String) {
    out = OrientNamed{v.string};
    return true;
  }
  if (v.kind != Value::Kind::Object) return false;
  // Doubles as the "already seen" mark, so a second "asc" is refused. It points into v and must
  // not outlive this call.
  const std::string* asc = nullptr;
  for (const auto& [key, value] : v.members) {
    if (key != "asc" || asc != nullptr || value.kind != Value::Kind::String) return false;
    asc = &value.string;
  }
  // Reached with null only for an empty object, as any other misfit has already returned from the
  // loop.
  if (asc == nullptr) return false;
  out = OrientTarget{*asc};
  return true;
}

// Accepts a plain number, or an object with "sign" and "deg" and optionally "min" and "sec", in
// any order. Values are stored as given: {"sign": "x", "deg": 12, "min": 30} leaves deg at 12 and
// min at 30, with no conversion to a single angle and no range check.
bool match_position(const Value& v, Position& out) {
  if (v.kind == Value::Kind::Number) {
    out = Degrees{v.number.as_double()};
    return true;
  }
  if (v.kind != Value::Kind::Object) return false;
  InSign s;
  bool have_sign = false, have_deg = false, have_min = false, have_sec = false;
  for (const auto& [key, value] : v.members) {
    if (key == "sign") {
      if (have_sign || value.kind != Value::Kind::String) return false;
      have_sign = true;
      s.sign = value.string;
    } else if (key == "deg" || key == "min" || key == "sec") {
      // Binding the flag of the current key lets one test cover duplicates and wrong types for all
      // three numbers.
      bool& have = key == "deg" ? have_deg : key == "min" ? have_min : have_sec;
      if (have || value.kind != Value::Kind::Number) return false;
      have = true;
      const double x = value.number.as_double();
      if (key == "deg") {
        s.deg = x;
      } else if (key == "min") {
        s.min = x;
      } else {
        s.sec = x;
      }
    } else {
      return false;
    }
  }
  // A missing "min" or "sec" is fine and keeps the initial value from InSign; a missing "sign" or
  // "deg" is not.
  if (!have_sign || !have_deg) return false;
  out = std::move(s);
  return true;
}

// Reads one alternative value: buffered, then matched; no fit gives `no_fit` at the
// value's own path.
template <class T, class Match>
Status read_alternative(TextReader& r, T& out, Match match, std::string_view no_fit) {
  Value buffer;
  // Malformed JSON returns here with the reader's own error, so the no_fit text is used only for a
  // value that was read successfully but has the wrong form.
  if (auto s = r.read_value(buffer); !s) return s;
  // The matchers assign out only just before returning true, so a failed match leaves it as it
  // was.
  if (!match(buffer, out)) return std::unexpected(r.stamp(json::custom_error(std::string(no_fit))));
  return {};
}

Status read_position(TextReader& r, Position& out) {
  // A number is always the first form; read it without buffering.
  if (r.peek() == Peek::Number) {
    // This must produce the same result as the number branch of match_position. A number that
    // fails to read returns its own error and not NO_POSITION.
    json::Number n;
    if (auto s = r.read_number(n, ""); !s) return s;
    out = Degrees{n.as_double()};
    return {};
  }
  return read_alternative(r, out, match_position, NO_POSITION);
}

Status read_kind(TextReader& r, Kind& out) {
  return read_alternative(r, out, match_kind, NO_KIND);
}

Status read_kinds(TextReader& r, Kinds& out) {
  return read_alternative(r, out, match_kinds, NO_KINDS);
}

Status read_orientation(TextReader& r, Orientation& out) {
  return read_alternative(r, out, match_orientation, NO_ORIENTATION);
}

// Entries are added to whatever out already holds. Each number is read before its key is stored,
// so a bad value creates no entry, though entries read before it remain.
Status read_orbs(TextReader& r, Orbs& out) {
  return json::read_map(r, "a map", [&](const std::string& key) -> Status {
    double v = 0.0;
    if (auto s = json::read_double(r, v); !s) return s;
    out[key] = v;  // a repeated key keeps the value given last
    return {};
  });
}

// Serves both the document-wide settings and the individual wheel, so a change here affects both
// places.
Status read_display(TextReader& r, Display& out) {
  return json::read_record(r, DISPLAY, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return json::read_optional_flag(r, out.houses);
      case 1: return json::read_optional_flag(r, out.angles);
      case 2: return json::read_optional_flag(r, out.asc_dsc);
      case 3: return json::read_optional_flag(r, out.mc_ic);
      default: return json::read_optional_flag(r, out.labels);
    }
  });
}

Status read_settings(TextReader& r, Settings& out) {
  return json::read_record(r, SETTINGS, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return json::read_optional_text(r, out.title);
      case 1: return json::read_optional_text(r, out.theme);
      case 2:
        // read_optional takes a reader called with just the text reader and the target, so the
        // lambda supplies the limit and type name that read_unsigned also needs.
        return read_optional(r, out.canvas, [](TextReader& rr, std::uint64_t& v) {
          return json::read_unsigned(rr, v, std::numeric_limits<std::uint64_t>::max(), "u64");
        });
      case 3: return read_optional(r, out.orient, read_orientation);
      case 4: return read_optional(r, out.display, read_display);
      case 5: return read_optional(r, out.kinds, read_kinds);
      default: return read_optional(r, out.orbs, read_orbs);
    }
  });
}

Status read_placement(TextReader& r, Placement& out) {
  return json::read_record(r, PLACEMENT, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return json::read_text(r, out.body);
      case 1: return read_position(r, out.lon);
      default: return json::read_flag(r, out.retrograde);
    }
  });
}

Status read_wheel(TextReader& r, Wheel& out) {
  return json::read_record(r, WHEEL, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return json::read_optional_text(r, out.id);
      case 1: return json::read_optional_text(r, out.title);
      case 2: return json::read_optional_text(r, out.accent);
      case 3: return json::read_optional_text(r, out.label);
      case 4: return json::read_optional_text(r, out.ref);
      case 5: return read_optional(r, out.display, read_display);
      case 6: return json::read_optional_text(r, out.house_system);
      case 7: return json::read_optional_text(r, out.node);
      case 8: return json::read_optional_text(r, out.lilith);
      case 9: return read_optional(r, out.asc, read_position);
      case 10: return read_optional(r, out.mc, read_position);
      case 11:
        // The number of houses is not checked here; the list grows to whatever length the input
        // has.
        return read_optional(r, out.houses, [](TextReader& rr, std::vector<Position>& list) {
          return json::read_list(rr, "a sequence", [&](std::size_t) -> Status {
            // The element is appended first and then filled in place. back() is looked up anew for
            // each element, so no reference survives a reallocation. If a read fails, the
            // incomplete element stays at the end, so the result is usable only when the status is
            // good.
            list.emplace_back();
            return read_position(rr, list.back());
          });
        });
      default:
        out.bodies.clear();
        // Only saves reallocations and sets no limit: a fourteenth entry, or a repeated body, is
        // still appended.
        out.bodies.reserve(chart_body_count);
        return json::read_list(r, "a sequence", [&](std::size_t) -> Status {
          out.bodies.emplace_back();
          return read_placement(r, out.bodies.back());
        });
    }
  });
}

Status read_line(TextReader& r, Line& out) {
  return json::read_record(r, LINE, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return json::read_text(r, out.from);
      case 1: return read_kind(r, out.kind);
      default: return json::read_text(r, out.to);
    }
  });
}

Status read_layer(TextReader& r, Layer& out) {
  return json::read_record(r, LAYER, [&](std::size_t field) -> Status {
    switch (field) {
      case 0:
        // Starting from an empty list makes the result depend on this input alone, even if out was
        // filled before.
        out.charts.clear();
        return json::read_list(r, "a sequence", [&](std::size_t) -> Status {
          out.charts.emplace_back();
          return json::read_text(r, out.charts.back());
        });
      case 1: return json::read_optional_text(r, out.mode);
      case 2: return read_optional(r, out.kinds, read_kinds);
      case 3: return read_optional(r, out.orbs, read_orbs);
      default:
        out.lines.clear();
        return json::read_list(r, "a sequence", [&](std::size_t) -> Status {
          out.lines.emplace_back();
          return read_line(r, out.lines.back());
        });
    }
  });
}

}  // namespace

// Fills the whole tree by calling read_settings, read_wheel and read_layer. It settles form only:
// references between charts, names and the version's value are passed on as read. After a failure,
// out may hold the parts read up to that point.
Status read_document(TextReader& r, Document& out) {
  return json::read_record(r, DOCUMENT, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: {
        std::uint64_t v = 0;
        // Read into 64 bits with the 32-bit maximum as limit, so 4294967295 is the largest version
        // accepted and the narrowing cast below loses nothing.
        if (auto s = json::read_unsigned(r, v, std::numeric_limits<std::uint32_t>::max(), "u32");
            !s) {
          return s;
        }
        out.version = static_cast<std::uint32_t>(v);
        return {};
      }
      case 1: return read_optional(r, out.settings, read_settings);
      case 2:
        out.charts.clear();
        return json::read_list(r, "a sequence", [&](std::size_t) -> Status {
          out.charts.emplace_back();
          return read_wheel(r, out.charts.back());
        });
      default:
        out.aspects.clear();
        return json::read_list(r, "a sequence", [&](std::size_t) -> Status {
          out.aspects.emplace_back();
          return read_layer(r, out.aspects.back());
        });
    }
  });
}

}  // namespace tellavor::document
