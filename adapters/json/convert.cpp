// Document conversion: settings, then each wheel (properties, angles, cusps, bodies),
// then each aspect layer, in document order. The adapter's own checks end the
// conversion at once; the builder records its diagnostics and build_chart returns them.
#include "adapters/json/convert.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <variant>

#include "adapters/json/values.hpp"
#include "chart/builder/builder.hpp"

namespace tellavor::document {

using chart::PathField;
using chart::Span;
using chart::Visibility;

namespace {

// One row of the switch table. `member` points into Display, so the same row reads a switch from
// the settings or from a wheel, and `name` ends its path, such as settings.display.mc_ic or
// charts[0].display.mc_ic.
struct Flag {
  std::string_view name;
  Visibility item;
  std::optional<bool> Display::*member;
};
// The row order here, not the order of the JSON keys, sets the order in which switches are
// declared. settings() and wheel_properties() both walk this table, so a new row takes effect in
// both.
constexpr std::array<Flag, 5> DISPLAY_FLAGS = {{
    {"houses", Visibility::Houses, &Display::houses},
    {"angles", Visibility::Angles, &Display::angles},
    {"asc_dsc", Visibility::AscDsc, &Display::asc_dsc},
    {"mc_ic", Visibility::McIc, &Display::mc_ic},
    {"labels", Visibility::Labels, &Display::labels},
}};

// A wheel's text property and the builder property it becomes.
struct TextProperty {
  std::optional<std::string> Wheel::*member;
  std::string_view name;
  // Takes the text by value so that the checked string can be moved into the property. A plain
  // function pointer is enough because the lambdas in the table capture nothing.
  chart::WheelProperty (*make)(std::string text);
};
constexpr std::array<TextProperty, 3> TEXT_PROPERTIES = {{
    {&Wheel::label, "label",
     [](std::string text) -> chart::WheelProperty { return chart::property::Label{std::move(text)}; }},
    {&Wheel::ref, "ref",
     [](std::string text) -> chart::WheelProperty { return chart::property::Reference{std::move(text)}; }},
    {&Wheel::house_system, "house_system",
     [](std::string text) -> chart::WheelProperty { return chart::property::HouseSystem{std::move(text)}; }},
}};

// A wheel's keyword that is either `true_word` or "mean" (the node, Lilith).
struct MeanOrTrue {
  std::optional<std::string> Wheel::*member;
  std::string_view name;
  // Also quoted in the schema message, as in "expected osculating or mean". The comparison is
  // exact, so "True" is refused for the node.
  std::string_view true_word;
  chart::WheelProperty (*make)(bool is_true);
};
constexpr std::array<MeanOrTrue, 2> MEAN_OR_TRUE_PROPERTIES = {{
    {&Wheel::node, "node", "true",
     [](bool is_true) -> chart::WheelProperty { return chart::property::Node{is_true}; }},
    {&Wheel::lilith, "lilith", "osculating",
     [](bool is_true) -> chart::WheelProperty { return chart::property::Lilith{is_true}; }},
}};

// IDs for wheels that give none, taken by position: the third wheel becomes C even when the first
// two name themselves. A fifth wheel without an ID has no default and is declared without one,
// which the builder reports.
constexpr std::array<std::string_view, 4> DEFAULT_WHEEL_IDS = {"A", "B", "C", "D"};

// The path of a member of the object at `base`.
std::string member(std::string_view base, std::string_view name) {
  std::string out(base);
  out += '.';
  out += name;
  return out;
}

std::string indexed(std::string_view base, std::size_t i) {
  std::string out(base);
  out += '[';
  out += std::to_string(i);
  out += ']';
  return out;
}

// State of one conversion. The builder and the path table grow together: a declaration takes its
// span from add(), and that span is the index of its path in the table. The helpers return at the
// first schema fault, and run() reaches build_chart only when there was none. run() moves the
// builder out, so one object serves one conversion.
class Conversion {
 public:
  std::expected<chart::ChartSpec, DocumentErrors> run(const Document& doc);

 private:
  // Rows are only appended, so a span keeps its meaning for the whole conversion. The first path
  // added gets span 1, since row 0 is already taken.
  Span add(std::string path) {
    table_.push_back(std::move(path));
    return table_.size() - 1;
  }
  std::expected<void, DocumentErrors> settings(const Settings& s);
  std::expected<void, DocumentErrors> wheel(const Wheel& w, std::size_t i);
  std::expected<void, DocumentErrors> wheel_properties(const Wheel& w, const std::string& path,
                                                       chart::WheelBuilder& wheel_builder);
  std::expected<void, DocumentErrors> wheel_angles(const Wheel& w, const std::string& path,
                                                   chart::WheelBuilder& wheel_builder);
  std::expected<void, DocumentErrors> wheel_houses(const Wheel& w, const std::string& path,
                                                   chart::WheelBuilder& wheel_builder);
  std::expected<void, DocumentErrors> wheel_bodies(const Wheel& w, const std::string& path,
                                                   chart::WheelBuilder& wheel_builder);
  std::expected<void, DocumentErrors> layer(const Layer& l, std::size_t m);
  std::expected<chart::KindSelection, DocumentErrors> kinds(const Kinds& k, const std::string& p);
  // Calls `give(option, row)` for each orb entry in key order.
  template <class Give>
  std::expected<void, DocumentErrors> orbs(const Orbs& orbs, const std::string& p, Give give);

  DocumentErrors render_errors(const std::vector<chart::BuilderError>& faults) const;

  // Row 0 matches the span 0 given to the builder below, so a diagnostic about the chart as a
  // whole, such as "at least one wheel is required", comes back at "charts". Change the two
  // together.
  std::vector<std::string> table_{"charts"};
  chart::ChartBuilder builder_{0};
};

std::expected<chart::KindSelection, DocumentErrors> Conversion::kinds(const Kinds& k,
                                                                     const std::string& p) {
  // A word is matched exactly, so "Major" is a fault at `p` itself. A list is walked item by item,
  // and a bad item carries its own index in the path.
  if (const auto* named = std::get_if<KindsNamed>(&k)) {
    if (named->text == "major") return chart::selection::Major{};
    if (named->text == "all") return chart::selection::All{};
    return std::unexpected(schema_error(p, "expected major or all"));
  }
  // The steps hold a pointer to the list, not a copy, so `k` must outlive the loop. `base` is the
  // start of an item's path: in ["sqr","xyz"] the second item is reported at settings.kinds[1].
  KindSteps steps;
  steps.list = &std::get<KindsList>(k).kinds;
  steps.base = p;
  chart::selection::List list;
  while (auto kind = next_kind(steps)) list.kinds.push_back(*kind);
  // The loop ends both at the end of the list and on a bad item, and `fault` tells the two apart.
  // Without this test a list would be silently cut at its bad item. An empty list passes here and
  // is refused by the builder.
  if (steps.fault) return std::unexpected(std::move(*steps.fault));
  return list;
}

template <class Give>
std::expected<void, DocumentErrors> Conversion::orbs(const Orbs& orbs, const std::string& p,
                                                     Give give) {
  for (const auto& [key, value] : orbs) {
    std::string path = p + "." + key;
    chart::option::Orb orb;
    // An unset kind stands for the key "all". That match is exact, so "ALL" goes on to
    // aspect_kind_from_text and is refused as an unknown kind.
    if (key != "all") {
      orb.kind = aspect_kind_from_text(key);
      if (!orb.kind) return std::unexpected(schema_error(path, "unknown orb kind"));
    }
    // The builder takes the orb as text. Its range is not checked here: 20 is passed on and comes
    // back as a render diagnostic at this row's path.
    orb.text = number_text(value);
    const Span row = add(std::move(path));
    give(chart::AspectOption{std::move(orb)}, row);
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::settings(const Settings& s) {
  namespace setting = chart::setting;
  if (s.title) {
    // check_xml_text refuses characters that XML 1.0 forbids, and the text it returns is the one
    // declared. A refused title ends the conversion before any other setting is looked at.
    auto text = check_xml_text(*s.title, "settings.title");
    if (!text) return std::unexpected(std::move(text.error()));
    builder_.apply_chart_setting(setting::Title{std::move(*text)}, add("settings.title"));
  }
  if (s.theme) {
    // The name is not looked up here. An unknown theme is recorded by the builder and reported at
    // settings.theme together with its other diagnostics.
    builder_.apply_chart_setting(setting::Theme{*s.theme}, add("settings.theme"));
  }
  if (s.canvas) {
    // Zero passes here as the text "0"; the builder answers it with "canvas must be a positive
    // integer".
    builder_.apply_chart_setting(setting::Canvas{std::to_string(*s.canvas)}, add("settings.canvas"));
  }
  if (s.orient) {
    if (const auto* named = std::get_if<OrientNamed>(&*s.orient)) {
      chart::OrientTarget target;
      if (named->text == "aries") {
        target = chart::orient::Aries{};
      } else if (named->text == "asc") {
        target = chart::orient::Asc{};
      } else {
        return std::unexpected(schema_error("settings.orient", "expected aries or asc"));
      }
      builder_.apply_chart_setting(setting::Orient{target}, add("settings.orient"));
    } else {
      // The object form names a wheel by its ID. The ID is passed on unchecked, because the wheels
      // are declared only after the settings.
      const auto& t = std::get<OrientTarget>(*s.orient);
      builder_.apply_chart_setting(setting::Orient{chart::orient::AscOf{t.asc}},
                                   add("settings.orient.asc"));
    }
  }
  if (s.display) {
    for (const auto& f : DISPLAY_FLAGS) {
      const auto& v = (*s.display).*(f.member);
      // An absent switch is not declared at all, which is different from declaring it false.
      if (!v) continue;
      builder_.apply_chart_setting(setting::Display{f.item, *v},
                                   add("settings.display." + std::string(f.name)));
    }
  }
  if (s.kinds) {
    auto selection = kinds(*s.kinds, "settings.kinds");
    if (!selection) return std::unexpected(std::move(selection.error()));
    builder_.apply_chart_setting(chart::AspectOption{chart::option::Kinds{std::move(*selection)}},
                                 add("settings.kinds"));
  }
  if (s.orbs) {
    // orbs() serves both the settings and the layers; the callback decides which builder receives
    // the option.
    auto done = orbs(*s.orbs, "settings.orbs", [&](chart::AspectOption option, Span row) {
      builder_.apply_chart_setting(std::move(option), row);
    });
    if (!done) return done;
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::wheel(const Wheel& w, std::size_t i) {
  const std::string path = indexed("charts", i);
  std::optional<std::string> title;
  if (w.title) {
    auto text = check_xml_text(*w.title, path + ".title");
    if (!text) return std::unexpected(std::move(text.error()));
    title = std::move(*text);
  }
  std::optional<std::string_view> id;
  if (w.id) {
    id = *w.id;
  } else if (i < DEFAULT_WHEEL_IDS.size()) {
    id = DEFAULT_WHEEL_IDS[i];
  }
  // The row is the wheel's own path, to which location_path adds ".id" for a fault in the ID. A
  // default ID is reported the same way: if the second wheel is called "a", it clashes with the
  // default A, "first declared at charts[0].id", though the document has no such member.
  const std::size_t index = builder_.declare_wheel(id, std::move(title), add(path));
  chart::WheelBuilder& wheel_builder = builder_.wheel(index);

  // The order decides which fault is reported when a wheel has several: a bad node word wins over
  // an unknown body.
  if (auto done = wheel_properties(w, path, wheel_builder); !done) return done;
  if (auto done = wheel_angles(w, path, wheel_builder); !done) return done;
  if (auto done = wheel_houses(w, path, wheel_builder); !done) return done;
  return wheel_bodies(w, path, wheel_builder);
}

std::expected<void, DocumentErrors> Conversion::wheel_properties(const Wheel& w,
                                                                 const std::string& path,
                                                                 chart::WheelBuilder& wheel_builder) {
  namespace property = chart::property;
  if (w.accent) {
    wheel_builder.set_wheel_property(property::Accent{*w.accent}, add(path + ".accent"));
  }
  for (const TextProperty& t : TEXT_PROPERTIES) {
    // `t.member` selects the field, so the loop handles label, ref and house_system alike. An
    // absent field is skipped, while an empty text is still declared.
    const std::optional<std::string>& value = w.*(t.member);
    if (!value) continue;
    std::string item_path = member(path, t.name);
    auto text = check_xml_text(*value, item_path);
    if (!text) return std::unexpected(std::move(text.error()));
    wheel_builder.set_wheel_property(t.make(std::move(*text)), add(std::move(item_path)));
  }
  for (const MeanOrTrue& choice : MEAN_OR_TRUE_PROPERTIES) {
    const std::optional<std::string>& value = w.*(choice.member);
    if (!value) continue;
    std::string item_path = member(path, choice.name);
    // Holds no value yet: the branches below either set it or return.
    bool is_true;
    if (*value == choice.true_word) {
      is_true = true;
    } else if (*value == "mean") {
      is_true = false;
    } else {
      std::string message = "expected ";
      message.append(choice.true_word);
      message.append(" or mean");
      return std::unexpected(schema_error(std::move(item_path), std::move(message)));
    }
    wheel_builder.set_wheel_property(choice.make(is_true), add(std::move(item_path)));
  }
  if (w.display) {
    for (const auto& f : DISPLAY_FLAGS) {
      const auto& v = (*w.display).*(f.member);
      if (!v) continue;
      wheel_builder.set_wheel_property(property::Display{f.item, *v},
                               add(path + ".display." + std::string(f.name)));
    }
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::wheel_angles(const Wheel& w, const std::string& path,
                                                             chart::WheelBuilder& wheel_builder) {
  // Pointers to the optionals avoid copying the positions. With both angles out of range, asc is
  // the one reported, because it is converted first.
  const std::array<std::pair<const std::optional<Position>*, chart::ChartAngle>, 2> angles = {
      {{&w.asc, chart::ChartAngle::Asc}, {&w.mc, chart::ChartAngle::Mc}}};
  for (const auto& [position, angle] : angles) {
    // One star reaches the optional, two reach the position inside it. A missing or null angle is
    // left out without a fault.
    if (!*position) continue;
    const std::string angle_path = path + (angle == chart::ChartAngle::Asc ? ".asc" : ".mc");
    auto lon = position_to_longitude(**position, angle_path);
    if (!lon) return std::unexpected(std::move(lon.error()));
    // The third argument is the retrograde flag, which angles and cusps pass as false and bodies
    // take from their placement.
    wheel_builder.place_point(chart::AnglePoint{angle}, std::move(*lon), false, add(angle_path));
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::wheel_houses(const Wheel& w, const std::string& path,
                                                             chart::WheelBuilder& wheel_builder) {
  if (!w.houses) return {};
  const auto& cusps = *w.houses;
  const std::string houses_path = path + ".houses";
  // Checked before any cusp is placed. An empty list is refused too, unlike an absent one, which
  // returned above.
  if (cusps.size() != 6 && cusps.size() != 12) {
    return std::unexpected(schema_error(houses_path, "expected 6 or 12 cusps"));
  }
  for (std::size_t k = 0; k < cusps.size(); ++k) {
    const std::string cusp_path = indexed(houses_path, k);
    auto lon = position_to_longitude(cusps[k], cusp_path);
    if (!lon) return std::unexpected(std::move(lon.error()));
    // Houses count from 1, so cusps[9] is house 10 with the path charts[0].houses[9]. The size
    // check above keeps k + 1 at 12 or less, well within a uint8_t.
    wheel_builder.place_point(chart::HousePoint{static_cast<std::uint8_t>(k + 1)}, std::move(*lon), false,
                      add(cusp_path));
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::wheel_bodies(const Wheel& w, const std::string& path,
                                                             chart::WheelBuilder& wheel_builder) {
  const std::string bodies_path = path + ".bodies";
  for (std::size_t j = 0; j < w.bodies.size(); ++j) {
    const Placement& placement = w.bodies[j];
    const std::string body_path = indexed(bodies_path, j);
    const auto body = chart::body_by_name(placement.body);
    // The name is resolved before the longitude, so {"body":"Sol","lon":400} is reported as an
    // unknown body and not as a longitude out of range.
    if (!body) return std::unexpected(schema_error(body_path + ".body", "unknown body"));
    auto lon = position_to_longitude(placement.lon, body_path + ".lon");
    if (!lon) return std::unexpected(std::move(lon.error()));
    // The row is the placement's path without a suffix; location_path adds ".lon" or ".retrograde"
    // when a diagnostic concerns that part. A second Sun is reported for the placement as a whole,
    // at charts[0].bodies[1].
    wheel_builder.place_point(chart::BodyPoint{*body}, std::move(*lon), placement.retrograde, add(body_path));
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::layer(const Layer& l, std::size_t m) {
  const std::string path = indexed("aspects", m);
  // Must stay ahead of the reads of l.charts[0] and l.charts[1] below, which rely on it.
  if (l.charts.size() != 1 && l.charts.size() != 2) {
    return std::unexpected(schema_error(path + ".charts", "expected one or two IDs"));
  }
  std::optional<std::string_view> second;
  if (l.charts.size() == 2) second = l.charts[1];
  // The row ends in ".charts" so that an ID at fault can be pointed at by index: an unknown second
  // ID gives aspects[0].charts[1].
  chart::LayerBuilder& layer_builder =
      builder_.declare_layer(l.charts[0], second, add(path + ".charts"));

  // Without a mode nothing is declared and the choice stays with the builder. The words are
  // matched exactly, so "Auto" is refused.
  if (l.mode) {
    chart::LayerMode mode;
    if (*l.mode == "manual") {
      mode = chart::LayerMode::Manual;
    } else if (*l.mode == "auto") {
      mode = chart::LayerMode::Auto;
    } else if (*l.mode == "off") {
      mode = chart::LayerMode::Off;
    } else {
      return std::unexpected(schema_error(path + ".mode", "expected manual, auto or off"));
    }
    layer_builder.set_layer_mode(mode, add(path + ".mode"));
  }
  if (l.kinds) {
    auto selection = kinds(*l.kinds, path + ".kinds");
    if (!selection) return std::unexpected(std::move(selection.error()));
    layer_builder.set_aspect_option(
        chart::AspectOption{chart::option::Kinds{std::move(*selection)}}, add(path + ".kinds"));
  }
  if (l.orbs) {
    auto done = orbs(*l.orbs, path + ".orbs", [&](chart::AspectOption option, Span row) {
      layer_builder.set_aspect_option(option, row);
    });
    if (!done) return done;
  }
  for (std::size_t k = 0; k < l.lines.size(); ++k) {
    const Line& line = l.lines[k];
    const std::string line_path = indexed(path + ".lines", k);
    // The parts are checked in the order from, kind, to, and the first bad one is reported. Its
    // path uses the member's name even if the line was written as an array: ["Sun",45,"Moon"]
    // gives aspects[0].lines[0].kind.
    const auto from = chart::body_by_name(line.from);
    if (!from) return std::unexpected(schema_error(line_path + ".from", "unknown body"));
    const auto kind = kind_from_document(line.kind);
    if (!kind) return std::unexpected(schema_error(line_path + ".kind", "unknown aspect kind"));
    const auto to = chart::body_by_name(line.to);
    if (!to) return std::unexpected(schema_error(line_path + ".to", "unknown body"));
    layer_builder.add_aspect_line(*from, *kind, *to, add(line_path));
  }
  return {};
}

// The builder's diagnostics as "render" faults at the paths of their declarations.
DocumentErrors Conversion::render_errors(const std::vector<chart::BuilderError>& faults) const {
  DocumentErrors out;
  out.reserve(faults.size());
  for (const chart::BuilderError& fault : faults) {
    DocumentError error;
    error.message = chart::fmt_builder_error(fault);
    // A duplicate has two places. The later one becomes the error's path, and the earlier one goes
    // into the message, as in "duplicate orb for Trine (first declared at settings.orbs.120)".
    if (const auto* dup = std::get_if<chart::fault::Duplicate>(&fault.kind)) {
      error.message += " (first declared at ";
      error.message += location_path(table_, dup->first_span, dup->first_field.field,
                                     dup->first_field.index);
      error.message += ')';
    }
    // Too many wheels is a matter of the list as a whole, so the path is set here and not derived
    // from the span.
    if (std::holds_alternative<chart::fault::TooManyWheels>(fault.kind)) {
      error.path = "charts";
    } else {
      error.path = location_path(table_, fault.span, fault.field.field, fault.field.index);
    }
    error.category = "render";
    out.push_back(std::move(error));
  }
  return out;
}

std::expected<chart::ChartSpec, DocumentErrors> Conversion::run(const Document& doc) {
  // Checked before anything else, so a version 2 document is refused for its version even if its
  // bodies are unknown as well.
  if (doc.version != 1) return std::unexpected(schema_error("version", "expected schema version 1"));
  if (doc.settings) {
    if (auto s = settings(*doc.settings); !s) return std::unexpected(std::move(s.error()));
  }
  for (std::size_t i = 0; i < doc.charts.size(); ++i) {
    // Returning here drops whatever the builder has recorded so far: an unknown body in the second
    // wheel hides a diagnostic about the first.
    if (auto s = wheel(doc.charts[i], i); !s) return std::unexpected(std::move(s.error()));
  }
  for (std::size_t m = 0; m < doc.aspects.size(); ++m) {
    if (auto s = layer(doc.aspects[m], m); !s) return std::unexpected(std::move(s.error()));
  }
  // Hands the builder over, so run() cannot be repeated on this object. The path table stays
  // behind because render_errors still needs it.
  auto built = chart::build_chart(std::move(builder_));
  if (built) return std::move(*built);

  return std::unexpected(render_errors(built.error()));
}

}  // namespace

std::string location_path(const std::vector<std::string>& path_table, Span row, PathField field,
                          std::uint64_t index) {
  // The builder hands back only the spans it was given; an unknown row reads as empty.
  const std::string p = row < path_table.size() ? path_table[row] : std::string();
  switch (field) {
    // Wheel rows start with "charts[" and get the suffix. A layer's row, such as
    // aspects[0].charts, does not and is returned as it is.
    case PathField::Id: return p.starts_with("charts[") ? p + ".id" : p;
    case PathField::First: return p + "[0]";
    case PathField::Second: return p + "[1]";
    // A body's row is the whole placement, so the longitude needs ".lon". The row of an angle or a
    // cusp, such as charts[0].asc, already names the position.
    case PathField::Lon: return p.find(".bodies[") != std::string::npos ? p + ".lon" : p;
    case PathField::Retrograde: return p + ".retrograde";
    case PathField::From: return p + ".from";
    case PathField::LineKind: return p + ".kind";
    case PathField::To: return p + ".to";
    // Used for an item inside a declared list: row settings.kinds with index 1 gives
    // settings.kinds[1].
    case PathField::Index: return p + "[" + std::to_string(index) + "]";
    case PathField::Whole:
    case PathField::Value: return p;
  }
  return p;
}

std::expected<chart::ChartSpec, DocumentErrors> convert_document(const Document& document) {
  // A new object per call gives an empty path table apart from row 0 and a fresh builder, so calls
  // do not affect each other.
  Conversion conversion;
  return conversion.run(document);
}

}  // namespace tellavor::document
