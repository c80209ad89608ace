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

struct Flag {
  std::string_view name;
  Visibility item;
  std::optional<bool> Display::*member;
};
constexpr std::array<Flag, 5> kFlags = {{
    {"houses", Visibility::Houses, &Display::houses},
    {"angles", Visibility::Angles, &Display::angles},
    {"asc_dsc", Visibility::AscDsc, &Display::asc_dsc},
    {"mc_ic", Visibility::McIc, &Display::mc_ic},
    {"labels", Visibility::Labels, &Display::labels},
}};

std::string indexed(std::string_view base, std::size_t i) {
  std::string out(base);
  out += '[';
  out += std::to_string(i);
  out += ']';
  return out;
}

class Conversion {
 public:
  std::expected<chart::ChartSpec, DocumentErrors> run(const Document& doc);

 private:
  Span add(std::string path) {
    table_.push_back(std::move(path));
    return table_.size() - 1;
  }
  std::expected<void, DocumentErrors> settings(const Settings& s);
  std::expected<void, DocumentErrors> wheel(const Wheel& w, std::size_t i);
  std::expected<void, DocumentErrors> layer(const Layer& l, std::size_t m);
  std::expected<chart::KindSelection, DocumentErrors> kinds(const Kinds& k, const std::string& p);
  // Calls `give(option, row)` for each orb entry in key order.
  template <class Give>
  std::expected<void, DocumentErrors> orbs(const Orbs& orbs, const std::string& p, Give give);

  std::vector<std::string> table_{"charts"};
  chart::ChartBuilder builder_{0};
};

std::expected<chart::KindSelection, DocumentErrors> Conversion::kinds(const Kinds& k,
                                                                     const std::string& p) {
  if (const auto* named = std::get_if<KindsNamed>(&k)) {
    if (named->text == "major") return chart::selection::Major{};
    if (named->text == "all") return chart::selection::All{};
    return std::unexpected(schema_error(p, "expected major or all"));
  }
  KindSteps steps;
  steps.list = &std::get<KindsList>(k).kinds;
  steps.base = p;
  chart::selection::List list;
  while (auto kind = next_kind(steps)) list.kinds.push_back(*kind);
  if (steps.fault) return std::unexpected(std::move(*steps.fault));
  return list;
}

template <class Give>
std::expected<void, DocumentErrors> Conversion::orbs(const Orbs& orbs, const std::string& p,
                                                     Give give) {
  for (const auto& [key, value] : orbs) {
    std::string path = p + "." + key;
    chart::option::Orb orb;
    if (key != "all") {
      orb.kind = aspect_kind_from_text(key);
      if (!orb.kind) return std::unexpected(schema_error(path, "unknown orb kind"));
    }
    orb.text = number_text(value);
    const Span row = add(std::move(path));
    give(chart::AspectOption{std::move(orb)}, row);
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::settings(const Settings& s) {
  namespace setting = chart::setting;
  if (s.title) {
    auto text = check_xml_text(*s.title, "settings.title");
    if (!text) return std::unexpected(std::move(text.error()));
    builder_.apply_chart_setting(setting::Title{std::move(*text)}, add("settings.title"));
  }
  if (s.theme) {
    builder_.apply_chart_setting(setting::Theme{*s.theme}, add("settings.theme"));
  }
  if (s.canvas) {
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
      const auto& t = std::get<OrientTarget>(*s.orient);
      builder_.apply_chart_setting(setting::Orient{chart::orient::AscOf{t.asc}},
                                   add("settings.orient.asc"));
    }
  }
  if (s.display) {
    for (const auto& f : kFlags) {
      const auto& v = (*s.display).*(f.member);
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
    auto done = orbs(*s.orbs, "settings.orbs", [&](chart::AspectOption option, Span row) {
      builder_.apply_chart_setting(std::move(option), row);
    });
    if (!done) return done;
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::wheel(const Wheel& w, std::size_t i) {
  namespace property = chart::property;
  const std::string b = indexed("charts", i);

  std::optional<std::string> title;
  if (w.title) {
    auto text = check_xml_text(*w.title, b + ".title");
    if (!text) return std::unexpected(std::move(text.error()));
    title = std::move(*text);
  }
  std::optional<std::string_view> id;
  static constexpr std::array<std::string_view, 4> kDefaultIds = {"A", "B", "C", "D"};
  if (w.id) {
    id = *w.id;
  } else if (i < kDefaultIds.size()) {
    id = kDefaultIds[i];
  }
  const std::size_t index = builder_.declare_wheel(id, std::move(title), add(b));
  const auto wb = [&]() -> chart::WheelBuilder& { return builder_.wheel(index); };

  if (w.accent) {
    wb().set_wheel_property(property::Accent{*w.accent}, add(b + ".accent"));
  }
  struct TextProperty {
    const std::optional<std::string>* value;
    std::string_view name;
    int which;
  };
  const std::array<TextProperty, 3> texts = {{
      {&w.label, "label", 0}, {&w.ref, "ref", 1}, {&w.house_system, "house_system", 2}}};
  for (const auto& t : texts) {
    if (!*t.value) continue;
    const std::string path = b + "." + std::string(t.name);
    auto text = check_xml_text(**t.value, path);
    if (!text) return std::unexpected(std::move(text.error()));
    chart::WheelProperty p;
    if (t.which == 0) {
      p = property::Label{std::move(*text)};
    } else if (t.which == 1) {
      p = property::Reference{std::move(*text)};
    } else {
      p = property::HouseSystem{std::move(*text)};
    }
    wb().set_wheel_property(p, add(path));
  }
  if (w.node) {
    bool value;
    if (*w.node == "true") {
      value = true;
    } else if (*w.node == "mean") {
      value = false;
    } else {
      return std::unexpected(schema_error(b + ".node", "expected true or mean"));
    }
    wb().set_wheel_property(property::Node{value}, add(b + ".node"));
  }
  if (w.lilith) {
    bool value;
    if (*w.lilith == "osculating") {
      value = true;
    } else if (*w.lilith == "mean") {
      value = false;
    } else {
      return std::unexpected(schema_error(b + ".lilith", "expected osculating or mean"));
    }
    wb().set_wheel_property(property::Lilith{value}, add(b + ".lilith"));
  }
  if (w.display) {
    for (const auto& f : kFlags) {
      const auto& v = (*w.display).*(f.member);
      if (!v) continue;
      wb().set_wheel_property(property::Display{f.item, *v},
                              add(b + ".display." + std::string(f.name)));
    }
  }
  const std::array<std::pair<const std::optional<Position>*, chart::ChartAngle>, 2> angles = {
      {{&w.asc, chart::ChartAngle::Asc}, {&w.mc, chart::ChartAngle::Mc}}};
  for (const auto& [pos, angle] : angles) {
    if (!*pos) continue;
    const std::string path = b + (angle == chart::ChartAngle::Asc ? ".asc" : ".mc");
    auto lon = position_to_longitude(**pos, path);
    if (!lon) return std::unexpected(std::move(lon.error()));
    wb().place_point(chart::AnglePoint{angle}, std::move(*lon), false, add(path));
  }
  if (w.houses) {
    const auto& cusps = *w.houses;
    if (cusps.size() != 6 && cusps.size() != 12) {
      return std::unexpected(schema_error(b + ".houses", "expected 6 or 12 cusps"));
    }
    for (std::size_t k = 0; k < cusps.size(); ++k) {
      const std::string path = indexed(b + ".houses", k);
      auto lon = position_to_longitude(cusps[k], path);
      if (!lon) return std::unexpected(std::move(lon.error()));
      wb().place_point(chart::HousePoint{static_cast<std::uint8_t>(k + 1)}, std::move(*lon), false,
                       add(path));
    }
  }
  for (std::size_t j = 0; j < w.bodies.size(); ++j) {
    const Placement& p = w.bodies[j];
    const std::string e = indexed(b + ".bodies", j);
    const auto body = chart::body_by_name(p.body);
    if (!body) return std::unexpected(schema_error(e + ".body", "unknown body"));
    auto lon = position_to_longitude(p.lon, e + ".lon");
    if (!lon) return std::unexpected(std::move(lon.error()));
    wb().place_point(chart::BodyPoint{*body}, std::move(*lon), p.retrograde, add(e));
  }
  return {};
}

std::expected<void, DocumentErrors> Conversion::layer(const Layer& l, std::size_t m) {
  const std::string a = indexed("aspects", m);
  if (l.charts.size() != 1 && l.charts.size() != 2) {
    return std::unexpected(schema_error(a + ".charts", "expected one or two IDs"));
  }
  std::optional<std::string_view> second;
  if (l.charts.size() == 2) second = l.charts[1];
  chart::LayerBuilder& lb = builder_.declare_layer(l.charts[0], second, add(a + ".charts"));

  if (l.mode) {
    chart::LayerMode mode;
    if (*l.mode == "manual") {
      mode = chart::LayerMode::Manual;
    } else if (*l.mode == "auto") {
      mode = chart::LayerMode::Auto;
    } else if (*l.mode == "off") {
      mode = chart::LayerMode::Off;
    } else {
      return std::unexpected(schema_error(a + ".mode", "expected manual, auto or off"));
    }
    lb.set_layer_mode(mode, add(a + ".mode"));
  }
  if (l.kinds) {
    auto selection = kinds(*l.kinds, a + ".kinds");
    if (!selection) return std::unexpected(std::move(selection.error()));
    lb.set_aspect_option(chart::AspectOption{chart::option::Kinds{std::move(*selection)}},
                         add(a + ".kinds"));
  }
  if (l.orbs) {
    auto done = orbs(*l.orbs, a + ".orbs", [&](chart::AspectOption option, Span row) {
      lb.set_aspect_option(option, row);
    });
    if (!done) return done;
  }
  for (std::size_t k = 0; k < l.lines.size(); ++k) {
    const Line& line = l.lines[k];
    const std::string base = indexed(a + ".lines", k);
    const auto from = chart::body_by_name(line.from);
    if (!from) return std::unexpected(schema_error(base + ".from", "unknown body"));
    const auto kind = kind_from_document(line.kind);
    if (!kind) return std::unexpected(schema_error(base + ".kind", "unknown aspect kind"));
    const auto to = chart::body_by_name(line.to);
    if (!to) return std::unexpected(schema_error(base + ".to", "unknown body"));
    lb.add_aspect_line(*from, *kind, *to, add(base));
  }
  return {};
}

std::expected<chart::ChartSpec, DocumentErrors> Conversion::run(const Document& doc) {
  if (doc.version != 1) return std::unexpected(schema_error("version", "expected schema version 1"));
  if (doc.settings) {
    if (auto s = settings(*doc.settings); !s) return std::unexpected(std::move(s.error()));
  }
  for (std::size_t i = 0; i < doc.charts.size(); ++i) {
    if (auto s = wheel(doc.charts[i], i); !s) return std::unexpected(std::move(s.error()));
  }
  for (std::size_t m = 0; m < doc.aspects.size(); ++m) {
    if (auto s = layer(doc.aspects[m], m); !s) return std::unexpected(std::move(s.error()));
  }
  auto built = chart::build_chart(std::move(builder_));
  if (built) return std::move(*built);

  DocumentErrors out;
  out.reserve(built.error().size());
  for (const chart::BuilderError& e : built.error()) {
    DocumentError d;
    d.message = chart::fmt_builder_error(e);
    if (const auto* dup = std::get_if<chart::fault::Duplicate>(&e.kind)) {
      d.message += " (first declared at ";
      d.message += location_path(table_, dup->first_span, dup->first_field.field,
                                 dup->first_field.index);
      d.message += ')';
    }
    if (std::holds_alternative<chart::fault::TooManyWheels>(e.kind)) {
      d.path = "charts";
    } else {
      d.path = location_path(table_, e.span, e.field.field, e.field.index);
    }
    d.category = "render";
    out.push_back(std::move(d));
  }
  return std::unexpected(std::move(out));
}

}  // namespace

std::string location_path(const std::vector<std::string>& path_table, Span row, PathField field,
                          std::uint64_t index) {
  // The builder hands back only the spans it was given; an unknown row reads as empty.
  const std::string p = row < path_table.size() ? path_table[row] : std::string();
  switch (field) {
    case PathField::Id: return p.starts_with("charts[") ? p + ".id" : p;
    case PathField::First: return p + "[0]";
    case PathField::Second: return p + "[1]";
    case PathField::Lon: return p.find(".bodies[") != std::string::npos ? p + ".lon" : p;
    case PathField::Retrograde: return p + ".retrograde";
    case PathField::From: return p + ".from";
    case PathField::LineKind: return p + ".kind";
    case PathField::To: return p + ".to";
    case PathField::Index: return p + "[" + std::to_string(index) + "]";
    case PathField::Whole:
    case PathField::Value: return p;
  }
  return p;
}

std::expected<chart::ChartSpec, DocumentErrors> convert_document(const Document& document) {
  Conversion conversion;
  return conversion.run(document);
}

}  // namespace tellavor::document
