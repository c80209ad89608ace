// The SVG writer: checks ring accents and duplicate placements, has the chart
// laid out, and prints the layout element by element (one per line, attributes
// in a fixed order) so that equal charts always give the same bytes.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "chart/builder/builder.hpp"
#include "chart/glyphs.hpp"
#include "chart/layout/layout.hpp"
#include "chart/render.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// Small append helpers: every attribute is " name=\"value\"".
class Svg {
 public:
  explicit Svg(std::string& out) : out_(out) {}

  Svg& open(std::string_view tag) {
    out_.push_back('<');
    out_.append(tag);
    return *this;
  }
  Svg& attr(std::string_view name, std::string_view value) {
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    out_.append(value);
    out_.push_back('"');
    return *this;
  }
  Svg& num(std::string_view name, double value) {
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    fmt_svg_number(out_, value);
    out_.push_back('"');
    return *this;
  }
  Svg& point(std::string_view x_name, std::string_view y_name, Point p) {
    return num(x_name, p.x).num(y_name, p.y);
  }
  // Ends an opening tag.
  void start() { out_.append(">\n"); }
  // Ends an empty element.
  void end() { out_.append("/>\n"); }
  void close(std::string_view tag) {
    out_.append("</");
    out_.append(tag);
    out_.append(">\n");
  }
  // Ends a text element: its content (already escaped) and closing tag.
  void content(std::string_view body, std::string_view tag) {
    out_.push_back('>');
    out_.append(body);
    out_.append("</");
    out_.append(tag);
    out_.append(">\n");
  }
  std::string& text() { return out_; }

 private:
  std::string& out_;
};

void append_numbers(std::string& out, std::initializer_list<double> values) {
  bool first = true;
  for (double v : values) {
    if (!first) out.push_back(' ');
    fmt_svg_number(out, v);
    first = false;
  }
}

std::string transform_of(Point p, double scale) {
  std::string t = "translate(";
  append_numbers(t, {p.x, p.y});
  t.append(") scale(");
  fmt_svg_number(t, scale);
  t.append(") translate(-50 -50)");
  return t;
}

std::string shortest(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

std::string number_text(double v) {
  std::string s;
  fmt_svg_number(s, v);
  return s;
}

struct AspectStyle {
  std::string_view colour;
  std::optional<std::string_view> dash;
};

AspectStyle style_of(AspectKind kind, const ChartTheme& theme) {
  switch (kind) {
    case AspectKind::Conjunction:
    case AspectKind::Sextile:
    case AspectKind::Trine:
      return {theme.trine_stroke, theme.trine_dash};
    case AspectKind::SemiSextile:
    case AspectKind::Quincunx:
      return {theme.quincunx_stroke, theme.quincunx_dash};
    case AspectKind::Square:
    case AspectKind::Opposition:
      break;
  }
  return {theme.square_stroke, theme.square_dash};
}

void append_two_digits(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

std::string description_of(const RenderChart& chart) {
  std::string entries;
  bool any = false;
  const bool several = chart.wheels.size() > 1;
  for (std::size_t i = 0; i < chart.wheels.size(); ++i) {
    const WheelSpec& w = chart.wheels[i];
    std::string parts;
    auto add = [&](std::string_view key, const std::optional<std::string>& value) {
      if (!value) return;
      if (!parts.empty()) parts.append(", ");
      parts.append(key);
      parts.push_back(' ');
      parts.append(*value);
    };
    add("ref", w.reference);
    add("house-system", w.house_system);
    add("node", w.node);
    add("lilith", w.lilith);
    if (parts.empty()) continue;
    if (any) entries.append("; ");
    if (several) {
      entries.append("Ring ");
      entries.append(std::to_string(i + 1));
      entries.append(": ");
    }
    entries.append(parts);
    any = true;
  }
  return entries;
}

struct Dot {
  Point centre;
  double radius;
  std::string_view colour;
};

void write_dot(Svg& svg, const Dot& dot) {
  svg.open("circle").point("cx", "cy", dot.centre).num("r", dot.radius).attr("fill", dot.colour).end();
}

// A numbered dot (marker, badge, legend row): the dot left of the number.
void write_numbered_dot(Svg& svg, Point p, std::string_view colour, std::size_t number) {
  svg.open("circle").num("cx", p.x - 4.0).num("cy", p.y).attr("r", "3").attr("fill", colour).end();
  svg.open("text").num("x", p.x + 4.0).num("y", p.y + 4.0).content(std::to_string(number), "text");
}

}  // namespace

std::expected<std::string, RenderError> render_svg(const RenderChart& chart,
                                                   const ChartTheme& theme) {
  for (const WheelSpec& wheel : chart.wheels) {
    if (wheel.accent && !is_hex_colour(*wheel.accent)) {
      return std::unexpected(RenderError{"invalid ring accent"});
    }
    bool seen[BODY_COUNT] = {};
    for (const BodyPlacement& p : wheel.placements) {
      const auto b = static_cast<std::size_t>(p.body);
      if (seen[b]) {
        return std::unexpected(
            RenderError{"duplicate placement for '" + std::string(body_code(p.body)) + "'"});
      }
      seen[b] = true;
    }
  }

  const ChartLayout layout = layout_chart(chart, theme);
  const std::size_t wheel_count = layout.wheels.size();
  const bool several = wheel_count > 1;
  const Point c = layout.centre;

  std::string out;
  out.reserve(several ? 120000 : 60000);
  Svg svg(out);

  // 1-4: root, title, description, background.
  std::string view_box;
  append_numbers(view_box, {layout.view_box[0], layout.view_box[1], layout.view_box[2],
                            layout.view_box[3]});
  svg.open("svg").attr("xmlns", kSvgNamespace).attr("viewBox", view_box);
  if (chart.canvas) {
    svg.attr("width", *chart.canvas).attr("height", *chart.canvas);
  } else {
    svg.num("width", layout.width).num("height", layout.height);
  }
  svg.start();
  if (layout.title) {
    std::string escaped;
    write_xml_escaped(escaped, *layout.title);
    svg.open("title").content(escaped, "title");
  }
  const std::string description = description_of(chart);
  if (!description.empty()) {
    std::string escaped;
    write_xml_escaped(escaped, description);
    svg.open("desc").content(escaped, "desc");
  }
  if (theme.background_fill) {
    svg.open("rect")
        .num("x", layout.view_box[0])
        .num("y", layout.view_box[1])
        .num("width", layout.view_box[2])
        .num("height", layout.view_box[3])
        .attr("fill", *theme.background_fill)
        .end();
  }

  // 5-10: the zodiac band, sign sectors, rings, sign glyphs, ticks.
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_outer).attr("fill", theme.band_fill).end();
  if (theme.sign_fills) {
    for (const SignSector& s : layout.sectors) {
      std::string d = "M ";
      append_numbers(d, {c.x, c.y});
      d.append(" L ");
      append_numbers(d, {s.outer_start.x, s.outer_start.y});
      d.append(" A ");
      append_numbers(d, {layout.band_outer, layout.band_outer});
      d.append(" 0 0 0 ");
      append_numbers(d, {s.outer_end.x, s.outer_end.y});
      d.append(" Z");
      svg.open("path").attr("fill", (*theme.sign_fills)[s.sign]).attr("d", d).end();
    }
  }
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_inner).attr("fill", theme.inner_fill).end();
  svg.open("g").attr("fill", "none").attr("stroke", theme.ring_stroke).num("stroke-width", theme.ring_width).start();
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_outer).attr("fill", "none").end();
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_inner).attr("fill", "none").end();
  for (const SignSector& s : layout.sectors) {
    svg.open("line").point("x1", "y1", s.outer_start).point("x2", "y2", s.inner_start).end();
  }
  svg.close("g");
  svg.open("g")
      .attr("id", "signs")
      .attr("fill", "none")
      .attr("stroke", theme.sign_glyph_stroke)
      .num("stroke-width", theme.sign_glyph_width / theme.sign_glyph_scale)
      .attr("stroke-linecap", "round")
      .attr("stroke-linejoin", "round")
      .start();
  for (const SignSector& s : layout.sectors) {
    svg.open("path")
        .attr("transform", transform_of(s.glyph_point, theme.sign_glyph_scale))
        .attr("d", SIGN_GLYPHS[s.sign])
        .end();
  }
  svg.close("g");
  svg.open("g").attr("stroke", theme.tick_stroke).num("stroke-width", theme.tick_width).start();
  for (const TickLine& t : layout.ticks) {
    svg.open("line").point("x1", "y1", t.outer).point("x2", "y2", t.inner).end();
  }
  svg.close("g");

  // 11: the wheels.
  for (std::size_t i = 0; i < wheel_count; ++i) {
    const WheelLayout& wheel = layout.wheels[i];
    // Not "-" + std::to_string(…): g++ 12 misreports -Wrestrict on that form at -O3.
    const std::string suffix = several ? std::to_string(i + 1).insert(0, 1, '-') : std::string();
    if (several) {
      svg.open("g").attr("id", "ring" + suffix).attr("stroke", theme.circle_stroke)
          .num("stroke-width", theme.circle_width).start();
      svg.open("circle").point("cx", "cy", c).num("r", wheel.ring_radius).attr("fill", "none").end();
      svg.close("g");
    }
    if (wheel.cusp_lines) {
      svg.open("g").attr("id", "houses" + suffix).attr("fill", "none").start();
      for (const CuspLine& line : *wheel.cusp_lines) {
        const std::string_view stroke = line.axis == 0   ? theme.asc_axis_stroke
                                        : line.axis == 1 ? theme.mc_axis_stroke
                                                         : theme.cusp_stroke;
        const double width = line.axis == 2 ? theme.cusp_width : theme.axis_width;
        svg.open("g").attr("stroke", stroke).attr("stroke-width", shortest(width)).start();
        const bool dashed = line.axis == 1 && theme.mc_axis_dash.has_value();
        if (dashed) svg.open("g").attr("stroke-dasharray", *theme.mc_axis_dash).start();
        svg.open("line").point("x1", "y1", line.from).point("x2", "y2", line.to).end();
        if (dashed) {
          svg.close("g");
        } else if (line.axis == 2 && (line.band_from.x != line.band_to.x ||
                                      line.band_from.y != line.band_to.y) &&
                   theme.cusp_band_stroke != theme.cusp_stroke) {
          svg.open("g").attr("stroke", theme.cusp_band_stroke).start();
          svg.open("line").point("x1", "y1", line.band_from).point("x2", "y2", line.band_to).end();
          svg.close("g");
        }
        if (line.end == 0) {
          std::string d = "M ";
          append_numbers(d, {line.tip.x, line.tip.y});
          d.append(" L ");
          append_numbers(d, {line.corner_a.x, line.corner_a.y});
          d.append(" L ");
          append_numbers(d, {line.corner_b.x, line.corner_b.y});
          d.append(" Z");
          svg.open("path").attr("d", d).attr("stroke", "none").attr("fill", stroke).end();
        } else if (line.end == 1) {
          svg.open("circle").point("cx", "cy", line.dot_centre).num("r", line.dot_radius).end();
        }
        svg.close("g");
      }
      svg.open("g")
          .attr("fill", theme.house_label_fill)
          .attr("font-family", theme.font_family)
          .num("font-size", theme.house_label_size)
          .attr("text-anchor", "middle")
          .start();
      const std::string superscript_size = number_text(theme.degree_superscript_size);
      for (const HouseLabel& label : wheel.house_labels) {
        std::string body(label.text);
        body.append("<tspan font-size=\"");
        body.append(superscript_size);
        body.append("\" baseline-shift=\"5\">");
        body.append(std::to_string(label.degree_in_sign));
        body.append("</tspan>");
        svg.open("text").point("x", "y", label.point).content(body, "text");
      }
      svg.close("g");
      svg.close("g");
    }
    if (!wheel.bodies.empty()) {
      svg.open("g").attr("stroke", wheel.leader_colour).num("stroke-width", theme.leader_width).start();
      for (const PlacedBody& body : wheel.bodies) {
        std::string d = "M ";
        append_numbers(d, {body.leader_start.x, body.leader_start.y});
        d.append(" Q ");
        append_numbers(d, {body.leader_control.x, body.leader_control.y, body.leader_end.x,
                           body.leader_end.y});
        svg.open("path").attr("fill", "none").attr("d", d).end();
      }
      svg.close("g");
      svg.open("g")
          .attr("id", "planets" + suffix)
          .attr("fill", "none")
          .attr("stroke", theme.body_glyph_stroke)
          .num("stroke-width", theme.body_glyph_width / theme.body_glyph_scale)
          .attr("stroke-linecap", "round")
          .attr("stroke-linejoin", "round")
          .start();
      for (const PlacedBody& body : wheel.bodies) {
        const std::string transform = transform_of(body.glyph_point, theme.body_glyph_scale);
        const ChartBody which = body.placement->body;
        if (which == ChartBody::Lilith) {
          svg.open("path")
              .attr("transform", transform)
              .attr("d", LILITH_GLYPH.crescent)
              .attr("fill", theme.body_glyph_stroke)
              .attr("stroke", "none")
              .end();
        }
        svg.open("path")
            .attr("transform", transform)
            .attr("d", body_glyph(static_cast<std::size_t>(which)))
            .end();
      }
      svg.close("g");
      svg.open("g")
          .attr("fill", theme.degree_label_fill)
          .attr("font-family", theme.font_family)
          .num("font-size", theme.degree_label_size)
          .attr("text-anchor", "middle")
          .start();
      for (const PlacedBody& body : wheel.bodies) {
        if (body.show_label) {
          const std::uint32_t a = body.placement->longitude.arc_minutes;
          std::string label;
          append_two_digits(label, (a % 1800) / 60);
          label.append("\xC2\xB0");  // degree sign
          append_two_digits(label, a % 60);
          label.append("\xE2\x80\xB2");  // prime U+2032
          svg.open("text")
              .point("x", "y", body.label_point)
              .num("textLength", theme.degree_label_length)
              .attr("lengthAdjust", "spacingAndGlyphs")
              .content(label, "text");
        }
        if (body.retrograde) {
          svg.open("text").point("x", "y", body.retrograde_point).content("R", "text");
        }
      }
      svg.close("g");
    }
  }

  // 12: the aspect circle.
  svg.open("circle")
      .point("cx", "cy", c)
      .num("r", layout.aspect_radius)
      .attr("fill", "none")
      .attr("stroke", theme.circle_stroke)
      .num("stroke-width", theme.circle_width)
      .end();

  // 13: aspects.
  if (layout.aspect_lines) {
    const auto& lines = *layout.aspect_lines;
    svg.open("g").attr("id", "aspects").num("stroke-width", theme.aspect_width).start();
    const bool masked = wheel_count == 1 && layout.wheels[0].cusp_lines.has_value();
    if (masked) svg.open("g").attr("mask", "url(#aspect-gaps)").start();
    std::vector<Dot> deferred;
    auto dot = [&](Point centre, double radius, std::string_view colour) {
      const double reach = radius + theme.glyph_gap_radius;
      for (const AspectLine& other : lines) {
        if (!other.has_line) continue;
        const double dx = other.glyph_point.x - centre.x;
        const double dy = other.glyph_point.y - centre.y;
        // The distance is at least either offset, so far glyphs skip the hypot.
        if (std::fabs(dx) >= reach || std::fabs(dy) >= reach) continue;
        if (std::hypot(dx, dy) < reach) {
          deferred.push_back(Dot{centre, radius, colour});
          return;
        }
      }
      write_dot(svg, Dot{centre, radius, colour});
    };
    for (const AspectLine& line : lines) {
      if (line.has_line) {
        const AspectStyle style = style_of(line.kind, theme);
        svg.open("line").point("x1", "y1", line.end_a).point("x2", "y2", *line.end_b)
            .attr("stroke", style.colour);
        if (style.dash) svg.attr("stroke-dasharray", *style.dash);
        svg.end();
        dot(line.end_a, theme.endpoint_dot_radius, style.colour);
        dot(*line.end_b, theme.endpoint_dot_radius, style.colour);
      } else {
        dot(line.end_a, theme.conjunction_dot_radius, theme.trine_stroke);
      }
    }
    if (masked) {
      svg.close("g");
      svg.open("mask")
          .attr("id", "aspect-gaps")
          .attr("maskUnits", "userSpaceOnUse")
          .attr("x", "0")
          .attr("y", "0")
          .num("width", layout.mask_size)
          .num("height", layout.mask_size)
          .start();
      svg.open("rect").num("width", layout.mask_size).num("height", layout.mask_size)
          .attr("fill", "white").end();
    }
    for (const AspectLine& line : lines) {
      if (!line.has_line) continue;
      svg.open("circle")
          .point("cx", "cy", line.glyph_point)
          .num("r", theme.glyph_gap_radius)
          .attr("fill", masked ? std::string_view("black") : theme.gap_fill)
          .end();
    }
    if (masked) svg.close("mask");
    const double glyph_width = theme.aspect_glyph_width / theme.aspect_glyph_scale;
    for (const AspectLine& line : lines) {
      if (!line.has_line) continue;
      const AspectStyle style = style_of(line.kind, theme);
      svg.open("path")
          .attr("transform", transform_of(line.glyph_point, theme.aspect_glyph_scale))
          .attr("d", ASPECT_GLYPHS[kind_angle(line.kind) / 30])
          .attr("fill", "none")
          .attr("stroke", style.colour)
          .num("stroke-width", glyph_width)
          .attr("stroke-linecap", "round")
          .attr("stroke-linejoin", "round")
          .end();
    }
    for (const Dot& d : deferred) write_dot(svg, d);
    svg.close("g");
  }

  // 14: tags, markers, badges and the legend (several wheels).
  if (several) {
    svg.open("g")
        .attr("fill", theme.degree_label_fill)
        .attr("font-family", theme.font_family)
        .attr("font-size", "12")
        .attr("text-anchor", "middle")
        .start();
    for (const LineTag& tag : layout.line_tags) {
      svg.open("circle").point("cx", "cy", tag.point).attr("r", "6.5").attr("fill", theme.gap_fill).end();
      svg.open("text").num("x", tag.point.x).num("y", tag.point.y + 4.0)
          .content(std::to_string(tag.wheel + 1), "text");
    }
    for (const AspectMarker& marker : layout.endpoint_markers) {
      write_numbered_dot(svg, marker.point, layout.wheels[marker.wheel].colour, marker.wheel + 1);
    }
    for (std::size_t i = 0; i < wheel_count; ++i) {
      const WheelLayout& wheel = layout.wheels[i];
      write_numbered_dot(svg, wheel.badge.value_or(Point{}), wheel.colour, i + 1);
    }
    svg.open("g").attr("id", "legend").start();
    for (std::size_t i = 0; i < wheel_count; ++i) {
      const WheelLayout& wheel = layout.wheels[i];
      const Point row{layout.legend_origin.x,
                      layout.legend_origin.y + 22.0 * static_cast<double>(i)};
      write_numbered_dot(svg, row, wheel.colour, i + 1);
      std::string label;
      write_xml_escaped(label, wheel.legend_label);
      svg.open("text").num("x", row.x + 16.0).num("y", row.y + 4.0).attr("text-anchor", "start")
          .content(label, "text");
    }
    svg.close("g");
    svg.close("g");
  }

  svg.close("svg");
  return out;
}

}  // namespace tellavor::chart
