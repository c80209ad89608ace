// The SVG writer: checks ring accents and duplicate placements, has the chart
// laid out, and prints the layout element by element (one per line, attributes
// in a fixed order) so that equal charts always give the same bytes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "chart/builder/builder.hpp"
#include "chart/glyphs.hpp"
#include "chart/layout/layout.hpp"
#include "chart/render.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

// Without this namespace on the root element, a reader of a standalone file would not treat it as
// SVG.
constexpr std::string_view SVG_NAMESPACE = "http://www.w3.org/2000/svg";

// The output buffer and its append helpers: every attribute is " name=\"value\"".
// Text goes straight into a buffer sized for a whole chart (grown if ever
// short), so no piece of the document is built in a string of its own.
class Svg {
 public:
  // The string takes its full capacity as its size at once, and p_ and end_ then point into its
  // buffer. A copied Svg would keep pointers into the first one's buffer, so the functions below
  // pass it by reference.
  explicit Svg(std::size_t capacity) {
    // Every byte up to p_ is written before it is kept, so none is cleared first.
    out_.resize_and_overwrite(capacity, [](char*, std::size_t n) { return n; });
    p_ = out_.data();
    end_ = p_ + out_.size();
  }

  // The document written so far; the writer is spent.
  std::string finish() {
    // Until now the string's size was that of the buffer, not of the document, so the unwritten
    // tail has to be cut off before the string is handed out.
    out_.resize(static_cast<std::size_t>(p_ - out_.data()));
    return std::move(out_);
  }

  // Copies the bytes without escaping. The text must not lie in this writer's own buffer, because
  // room may move that buffer before the copy. Empty views skip memcpy, whose pointers must not be
  // null even for a length of zero.
  [[gnu::always_inline]] Svg& raw(std::string_view text) {
    room(text.size());
    if (!text.empty()) std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
    return *this;
  }
  [[gnu::always_inline]] Svg& raw(char ch) {
    room(1);
    *p_++ = ch;
    return *this;
  }
  Svg& number(double value) {
    // write_svg_number takes no end pointer, so the longest possible result must fit before the
    // call.
    room(SVG_NUMBER_MAX);
    p_ += write_svg_number(p_, value);
    return *this;
  }
  // Numbers separated by single spaces.
  Svg& numbers(std::initializer_list<double> values) {
    bool first = true;
    for (double v : values) {
      if (!first) raw(' ');
      number(v);
      first = false;
    }
    return *this;
  }
  Svg& integer(std::size_t value) {
    // A 64-bit value has at most 20 digits, so to_chars cannot run out of space and its error code
    // needs no test.
    room(24);
    p_ = std::to_chars(p_, end_, value).ptr;
    return *this;
  }
  // The shortest text that reads back as `value`.
  Svg& shortest(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice. Unlike number,
    // this does not round to hundredths: 0.125 stays 0.125 where number writes 0.13.
    room(32);
    p_ = std::to_chars(p_, end_, value).ptr;
    return *this;
  }

  // Leaves the tag unfinished so that attributes can be chained. One of start, end, content_start,
  // content or escaped_content must finish it before other output follows.
  Svg& open(std::string_view tag) { return raw('<').raw(tag); }
  // The value goes out as it stands, so it must contain no quote, "<" or "&". Free texts of the
  // chart are written with escaped_content instead.
  Svg& attr(std::string_view name, std::string_view value) {
    return value_start(name).raw(value).raw('"');
  }
  // ` name="`: the value follows, then value_end.
  Svg& value_start(std::string_view name) { return raw(' ').raw(name).raw("=\""); }
  Svg& value_end() { return raw('"'); }
  // ` id="{base}{suffix}"`, written in two parts.
  Svg& id(std::string_view base, std::string_view suffix) {
    return value_start("id").raw(base).raw(suffix).value_end();
  }
  Svg& num(std::string_view name, double value) { return value_start(name).number(value).value_end(); }
  Svg& point(std::string_view x_name, std::string_view y_name, Point p) {
    return num(x_name, p.x).num(y_name, p.y);
  }
  // ` transform="translate(x y) scale(s) translate(-50 -50)"`: a 100-unit glyph
  // centred on `p`.
  Svg& transform(Point p, double scale) {
    // SVG applies the list from right to left: the glyph's middle (50, 50) moves to the origin, is
    // scaled there, then moves to `p`. With scale 0.2 and p = (300, 40), the corner (0, 0) goes to
    // (-50, -50), (-10, -10) and at last (290, 30).
    return value_start("transform")
        .raw("translate(")
        .numbers({p.x, p.y})
        .raw(") scale(")
        .number(scale)
        .raw(") translate(-50 -50)")
        .value_end();
  }
  // Ends an opening tag.
  void start() { raw(">\n"); }
  // Ends an empty element.
  void end() { raw("/>\n"); }
  // Open elements are not tracked, so callers must close them in reverse order of opening.
  void close(std::string_view tag) { raw("</").raw(tag).raw(">\n"); }
  // Ends an opening tag whose content follows; `close` ends the element.
  Svg& content_start() { return raw('>'); }
  // Ends a text element: its content (already escaped) and closing tag.
  void content(std::string_view body, std::string_view tag) { content_start().raw(body).close(tag); }
  // The same for a text of the chart's own, escaped here.
  void escaped_content(std::string_view text, std::string_view tag) {
    std::string escaped;
    write_xml_escaped(escaped, text);
    content(escaped, tag);
  }

 private:
  // Must run before bytes are written at p_, with at least the number of bytes that will follow.
  // It is inlined into the small append calls, while the rare growth stays out of line.
  [[gnu::always_inline]] void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) [[unlikely]] grow(n);
  }
  [[gnu::noinline]] void grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(p_ - out_.data());
    // Doubling keeps repeated growth cheap, and the second operand covers one large piece. With
    // 60000 bytes, 59990 used and 100 needed, the new size is 120000. Resizing may move the
    // buffer, so the used length is saved first and both pointers are derived again from the new
    // start.
    out_.resize(std::max(out_.size() * 2, used + n));
    p_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  // Bytes from the start of out_ up to p_ are the document, and those from p_ to end_ are free
  // space with unspecified content. Both pointers must be renewed whenever out_ changes its
  // buffer.
  std::string out_;
  char* p_ = nullptr;
  char* end_ = nullptr;
};

// Both members are views and own no text, so a style must not outlive the theme it came from. An
// unset dash means a solid line.
struct AspectStyle {
  std::string_view colour;
  std::optional<std::string_view> dash;
};

AspectStyle style_of(AspectKind kind, const ChartTheme& theme) {
  // Seven kinds share three styles. Square and Opposition leave the switch for the final return,
  // which also gives a result for a value outside the enum.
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

// Pads with a zero, so 7 becomes "07". The value must be below 100, since higher digits are
// dropped; the callers pass at most 29 and 59.
void append_two_digits(Svg& svg, unsigned v) {
  svg.raw(static_cast<char>('0' + (v / 10) % 10)).raw(static_cast<char>('0' + v % 10));
}

// Joins the details of a wheel with ", " and the wheels with "; ", as in "Ring 1: ref AA, node
// true; Ring 3: lilith mean". The result is empty when no wheel has details, and it is not yet
// escaped.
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
    // A wheel without details adds no entry, but the number below comes from its place in the
    // chart, so later wheels keep their numbers.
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

// The colour is a view into the theme, or into whatever text the caller passed, which must live
// until the dot is written.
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
  // Dot and number sit 4 units to either side of `p`: for (100, 50) the dot is at 96 and the
  // number is centred on 104. The baseline at 54 brings the digits to about the dot's height. Font
  // and centring come from the enclosing legend group.
  svg.open("circle").num("cx", p.x - 4.0).num("cy", p.y).attr("r", "3").attr("fill", colour).end();
  svg.open("text").num("x", p.x + 4.0).num("y", p.y + 4.0).content_start().integer(number).close("text");
}

// Ring accents and placements, checked before anything is written.
std::optional<RenderError> check_wheels(const RenderChart& chart) {
  for (const WheelSpec& wheel : chart.wheels) {
    // The first fault in wheel order is reported, and within a wheel the accent comes before the
    // placements. The accent can become a drawing colour, written without escaping, so it must be
    // a hex colour first.
    if (wheel.accent && !is_hex_colour(*wheel.accent)) return RenderError{"invalid ring accent"};
    // The flags start afresh for each wheel: the Sun may stand on two rings, but a second Sun on
    // one ring gives "duplicate placement for 'SUN'".
    bool seen[BODY_COUNT] = {};
    for (const BodyPlacement& p : wheel.placements) {
      const auto index = static_cast<std::size_t>(p.body);
      if (seen[index]) {
        std::string message = "duplicate placement for '";
        message.append(body_code(p.body));
        message.push_back('\'');
        return RenderError{std::move(message)};
      }
      seen[index] = true;
    }
  }
  return std::nullopt;
}

// The root element's opening tag, the title, the description and the background.
void write_frame(Svg& svg, const RenderChart& chart, const ChartLayout& layout,
                 const ChartTheme& theme) {
  svg.open("svg")
      .attr("xmlns", SVG_NAMESPACE)
      .value_start("viewBox")
      .numbers({layout.view_box[0], layout.view_box[1], layout.view_box[2], layout.view_box[3]})
      .value_end();
  // The canvas text sets both sides of the square and is printed unchanged; render_chart has
  // checked that it is a positive integer. The view box stays the same, so a canvas scales the
  // drawing without moving it.
  if (chart.canvas) {
    svg.attr("width", *chart.canvas).attr("height", *chart.canvas);
  } else {
    svg.num("width", layout.width).num("height", layout.height);
  }
  svg.start();
  if (layout.title) {
    svg.open("title").escaped_content(*layout.title, "title");
  }
  const std::string description = description_of(chart);
  if (!description.empty()) {
    svg.open("desc").escaped_content(description, "desc");
  }
  // Painted before the other shapes, so that they lie on top of it. The origin of the view box can
  // be negative, as in -84, so the rectangle needs its own x and y to cover the whole area.
  // Without a fill the document stays transparent.
  if (theme.background_fill) {
    svg.open("rect")
        .num("x", layout.view_box[0])
        .num("y", layout.view_box[1])
        .num("width", layout.view_box[2])
        .num("height", layout.view_box[3])
        .attr("fill", *theme.background_fill)
        .end();
  }
}

// A group of stroked glyph outlines; the width is in the glyphs' own units,
// which their transform scales.
void open_glyph_group(Svg& svg, std::string_view id, std::string_view id_suffix, std::string_view stroke,
                      double width) {
  // Leaves the group open for the caller to close. Fill and stroke set here are inherited by the
  // paths, and a path may override them.
  svg.open("g")
      .id(id, id_suffix)
      .attr("fill", "none")
      .attr("stroke", stroke)
      .num("stroke-width", width)
      .attr("stroke-linecap", "round")
      .attr("stroke-linejoin", "round")
      .start();
}

// The zodiac band: its fill, the sign sectors, the band's rings and sector
// borders, the sign glyphs and the degree ticks.
void write_zodiac(Svg& svg, const ChartLayout& layout, const ChartTheme& theme) {
  const Point c = layout.centre;
  // The band is built by overpainting: a full disc, then sign wedges that reach the centre, then
  // the inner disc, which hides all but the outer ring. The inner disc must therefore follow the
  // wedges.
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_outer).attr("fill", theme.band_fill).end();
  if (theme.sign_fills) {
    for (const SignSector& s : layout.sectors) {
      // A wedge runs from the centre to the outer circle, along the arc and back. The arc flags
      // are both 0: a sector covers less than a half circle, and it runs counterclockwise on the
      // screen.
      svg.open("path")
          .attr("fill", (*theme.sign_fills)[s.sign])
          .value_start("d")
          .raw("M ")
          .numbers({c.x, c.y})
          .raw(" L ")
          .numbers({s.outer_start.x, s.outer_start.y})
          .raw(" A ")
          .numbers({layout.band_outer, layout.band_outer})
          .raw(" 0 0 0 ")
          .numbers({s.outer_end.x, s.outer_end.y})
          .raw(" Z")
          .value_end()
          .end();
    }
  }
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_inner).attr("fill", theme.inner_fill).end();
  svg.open("g").attr("fill", "none").attr("stroke", theme.ring_stroke).num("stroke-width", theme.ring_width).start();
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_outer).attr("fill", "none").end();
  svg.open("circle").point("cx", "cy", c).num("r", layout.band_inner).attr("fill", "none").end();
  // One border per sector is enough, because the end of a sector is the start of its neighbour.
  for (const SignSector& s : layout.sectors) {
    svg.open("line").point("x1", "y1", s.outer_start).point("x2", "y2", s.inner_start).end();
  }
  svg.close("g");
  // The glyph transform scales the stroke too, so the width is divided by the scale in advance:
  // 1.5 at scale 0.3 is passed as 5 and appears as 1.5 again.
  open_glyph_group(svg, "signs", "", theme.sign_glyph_stroke, theme.sign_glyph_width / theme.sign_glyph_scale);
  for (const SignSector& s : layout.sectors) {
    svg.open("path")
        .transform(s.glyph_point, theme.sign_glyph_scale)
        .attr("d", SIGN_GLYPHS[s.sign])
        .end();
  }
  svg.close("g");
  svg.open("g").attr("stroke", theme.tick_stroke).num("stroke-width", theme.tick_width).start();
  for (const TickLine& t : layout.ticks) {
    svg.open("line").point("x1", "y1", t.outer).point("x2", "y2", t.inner).end();
  }
  svg.close("g");
}

// One axis half or cusp in its own stroke group, with its band part, arrowhead or dot.
void write_cusp_line(Svg& svg, const CuspLine& line, const ChartTheme& theme) {
  const std::string_view stroke = line.axis == CuspAxis::Ascendant   ? theme.asc_axis_stroke
                                  : line.axis == CuspAxis::Midheaven ? theme.mc_axis_stroke
                                                                     : theme.cusp_stroke;
  const double width = line.axis == CuspAxis::House ? theme.cusp_width : theme.axis_width;
  svg.open("g").attr("stroke", stroke).value_start("stroke-width").shortest(width).value_end().start();
  // The dash pattern sits on an inner group that closes right after the line, so it does not reach
  // an arrowhead or a dot drawn later in the outer group.
  const bool dashed = line.axis == CuspAxis::Midheaven && theme.mc_axis_dash.has_value();
  if (dashed) svg.open("g").attr("stroke-dasharray", *theme.mc_axis_dash).start();
  svg.open("line").point("x1", "y1", line.from).point("x2", "y2", line.to).end();
  if (dashed) {
    svg.close("g");
  } else if (line.axis == CuspAxis::House &&
             (line.band_from.x != line.band_to.x || line.band_from.y != line.band_to.y) &&
             theme.cusp_band_stroke != theme.cusp_stroke) {
    // Reached by house cusps whose band part has some length and a colour of its own. With equal
    // endpoints or equal colours a second stroke would add nothing. Axis halves do not get one.
    svg.open("g").attr("stroke", theme.cusp_band_stroke).start();
    svg.open("line").point("x1", "y1", line.band_from).point("x2", "y2", line.band_to).end();
    svg.close("g");
  }
  if (line.end == CuspEnd::Arrowhead) {
    // The triangle is filled in the line's colour, overriding the inherited "none", and its stroke
    // is switched off so that the line width does not enlarge it.
    svg.open("path")
        .value_start("d")
        .raw("M ")
        .numbers({line.tip.x, line.tip.y})
        .raw(" L ")
        .numbers({line.corner_a.x, line.corner_a.y})
        .raw(" L ")
        .numbers({line.corner_b.x, line.corner_b.y})
        .raw(" Z")
        .value_end()
        .attr("stroke", "none")
        .attr("fill", stroke)
        .end();
  } else if (line.end == CuspEnd::Dot) {
    // Fill and stroke are inherited, "none" from the houses group and the colour from the line's
    // group, so this is an open ring.
    svg.open("circle").point("cx", "cy", line.dot_centre).num("r", line.dot_radius).end();
  }
  svg.close("g");
}

// A group of centred labels in the theme's font.
void open_label_group(Svg& svg, std::string_view fill, double size, const ChartTheme& theme) {
  // With the anchor in the middle, x is the centre of a text rather than its left edge. The caller
  // closes the group.
  svg.open("g")
      .attr("fill", fill)
      .attr("font-family", theme.font_family)
      .num("font-size", size)
      .attr("text-anchor", "middle")
      .start();
}

// The wheel's axes and cusps, then its house and axis labels with their degree.
void write_houses(Svg& svg, const WheelLayout& wheel, std::string_view id_suffix,
                  const ChartTheme& theme) {
  // The wheel must have cusp lines, which write_wheel checks, as the optional is read without a
  // test. The group's fill of "none" would hide texts, so the label group nested in it sets a fill
  // of its own.
  svg.open("g").id("houses", id_suffix).attr("fill", "none").start();
  for (const CuspLine& line : *wheel.cusp_lines) write_cusp_line(svg, line, theme);
  open_label_group(svg, theme.house_label_fill, theme.house_label_size, theme);
  for (const HouseLabel& label : wheel.house_labels) {
    svg.open("text")
        .point("x", "y", label.point)
        .content_start()
        .raw(label.text)
        .raw("<tspan font-size=\"")
        .number(theme.degree_superscript_size)
        .raw("\" baseline-shift=\"5\">")
        .integer(label.degree_in_sign)
        .raw("</tspan>")
        .close("text");
  }
  svg.close("g");
  svg.close("g");
}

// The wheel's leader curves, body glyphs, degree labels and retrograde marks.
void write_bodies(Svg& svg, const WheelLayout& wheel, std::string_view id_suffix,
                  const ChartTheme& theme) {
  // Leader curves come first, so that the glyphs and labels lie over their ends.
  svg.open("g").attr("stroke", wheel.leader_colour).num("stroke-width", theme.leader_width).start();
  for (const PlacedBody& body : wheel.bodies) {
    svg.open("path")
        .attr("fill", "none")
        .value_start("d")
        .raw("M ")
        .numbers({body.leader_start.x, body.leader_start.y})
        .raw(" Q ")
        .numbers({body.leader_control.x, body.leader_control.y, body.leader_end.x,
                  body.leader_end.y})
        .value_end()
        .end();
  }
  svg.close("g");
  open_glyph_group(svg, "planets", id_suffix, theme.body_glyph_stroke,
                   theme.body_glyph_width / theme.body_glyph_scale);
  for (const PlacedBody& body : wheel.bodies) {
    const ChartBody glyph = body.placement->body;
    // Lilith takes two paths: a filled crescent without a stroke, then the stroked outline that
    // other bodies also get. The code therefore goes on to the common path instead of leaving the
    // loop step.
    if (glyph == ChartBody::Lilith) {
      svg.open("path")
          .transform(body.glyph_point, theme.body_glyph_scale)
          .attr("d", LILITH_GLYPH.crescent)
          .attr("fill", theme.body_glyph_stroke)
          .attr("stroke", "none")
          .end();
    }
    svg.open("path")
        .transform(body.glyph_point, theme.body_glyph_scale)
        .attr("d", body_glyph(static_cast<std::size_t>(glyph)))
        .end();
  }
  svg.close("g");
  open_label_group(svg, theme.degree_label_fill, theme.degree_label_size, theme);
  for (const PlacedBody& body : wheel.bodies) {
    if (body.show_label) {
      // A sign spans 30 * 60 = 1800 arc minutes, so the remainder is the place within the sign.
      // For 123 degrees 46 minutes, 7426 % 1800 = 226, which gives 226 / 60 = 3 degrees, and 7426
      // % 60 = 46 minutes: "03°46′". The fixed textLength keeps labels equally wide whatever font
      // the viewer picks.
      const std::uint32_t minutes = body.placement->longitude.arc_minutes;
      svg.open("text")
          .point("x", "y", body.label_point)
          .num("textLength", theme.degree_label_length)
          .attr("lengthAdjust", "spacingAndGlyphs")
          .content_start();
      append_two_digits(svg, (minutes % 1800) / 60);
      svg.raw("\xC2\xB0");  // degree sign
      append_two_digits(svg, minutes % 60);
      svg.raw("\xE2\x80\xB2");  // prime U+2032
      svg.close("text");
    }
    // Tested apart from show_label, so a retrograde body keeps its mark even when degree labels
    // are hidden.
    if (body.retrograde) {
      svg.open("text").point("x", "y", body.retrograde_point).content("R", "text");
    }
  }
  svg.close("g");
}

// One wheel: its ring circle (several wheels), houses and bodies. With several
// wheels the element ids carry the wheel's number ("houses-2").
void write_wheel(Svg& svg, const ChartLayout& layout, std::size_t index, const ChartTheme& theme) {
  const WheelLayout& wheel = layout.wheels[index];
  std::string id_suffix;
  // Ids must be unique in a document, and several wheels would repeat "houses" and "planets". A
  // single wheel keeps the plain ids and gets no ring circle.
  if (layout.wheels.size() > 1) {
    id_suffix.push_back('-');
    id_suffix.append(std::to_string(index + 1));
    svg.open("g").id("ring", id_suffix).attr("stroke", theme.circle_stroke)
        .num("stroke-width", theme.circle_width).start();
    svg.open("circle")
        .point("cx", "cy", layout.centre)
        .num("r", wheel.ring_radius)
        .attr("fill", "none")
        .end();
    svg.close("g");
  }
  // Houses go first, so that body glyphs are painted over cusp lines that cross them.
  if (wheel.cusp_lines) write_houses(svg, wheel, id_suffix, theme);
  if (!wheel.bodies.empty()) write_bodies(svg, wheel, id_suffix, theme);
}

void write_aspect_circle(Svg& svg, const ChartLayout& layout, const ChartTheme& theme) {
  svg.open("circle")
      .point("cx", "cy", layout.centre)
      .num("r", layout.aspect_radius)
      .attr("fill", "none")
      .attr("stroke", theme.circle_stroke)
      .num("stroke-width", theme.circle_width)
      .end();
}

// The aspect lines with their end dots and conjunction dots, the gaps under the
// glyphs (a mask on one wheel with houses, else filled discs), the glyphs, and
// last the dots that a glyph's gap would have hidden.
void write_aspects(Svg& svg, const ChartLayout& layout, const ChartTheme& theme) {
  // The caller must have checked that the layout has aspect lines.
  const auto& lines = *layout.aspect_lines;
  svg.open("g").attr("id", "aspects").num("stroke-width", theme.aspect_width).start();
  // On a wheel with houses, filled discs would also paint over the cusp lines beneath. The mask
  // cuts the gaps out of the aspect lines alone, since only their group refers to it.
  const bool masked = layout.wheels.size() == 1 && layout.wheels[0].cusp_lines.has_value();
  // The mask is defined further down; SVG resolves the reference by id, so that order is allowed.
  if (masked) svg.open("g").attr("mask", "url(#aspect-gaps)").start();
  std::vector<Dot> deferred;
  auto dot = [&](Point centre, double radius, std::string_view colour) {
    // A dot touches a gap when the centres are closer than both radii together: a dot of 3.5 and a
    // gap of 10 give 13.5. Such a dot is kept for the end, because the gap would cut into it. At
    // exactly that distance it is drawn at once. The glyphs of all lines count, including the
    // dot's own line.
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
    // end_b is read just in this branch; a conjunction has no line, and its single dot stands at
    // end_a.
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
    // Closes the masked group before the mask is defined, so the mask and the glyphs after it are
    // not masked themselves. User space units let the gap circles use the same coordinates as the
    // lines.
    svg.close("g");
    svg.open("mask")
        .attr("id", "aspect-gaps")
        .attr("maskUnits", "userSpaceOnUse")
        .attr("x", "0")
        .attr("y", "0")
        .num("width", layout.mask_size)
        .num("height", layout.mask_size)
        .start();
    // White keeps what lies beneath and black removes it. Outside this square nothing is kept, so
    // mask_size has to cover the aspect lines.
    svg.open("rect").num("width", layout.mask_size).num("height", layout.mask_size)
        .attr("fill", "white").end();
  }
  for (const AspectLine& line : lines) {
    // Conjunctions have no glyph on a line, so they need no gap; the glyph loop below skips them
    // too.
    if (!line.has_line) continue;
    svg.open("circle")
        .point("cx", "cy", line.glyph_point)
        .num("r", theme.glyph_gap_radius)
        .attr("fill", masked ? std::string_view("black") : theme.gap_fill)
        .end();
  }
  if (masked) svg.close("mask");
  // Divided by the scale for the same reason as the sign glyphs, since the transform scales the
  // stroke back up.
  const double glyph_width = theme.aspect_glyph_width / theme.aspect_glyph_scale;
  for (const AspectLine& line : lines) {
    if (!line.has_line) continue;
    const AspectStyle style = style_of(line.kind, theme);
    svg.open("path")
        .transform(line.glyph_point, theme.aspect_glyph_scale)
        .attr("d", ASPECT_GLYPHS[kind_angle(line.kind) / 30])
        .attr("fill", "none")
        .attr("stroke", style.colour)
        .num("stroke-width", glyph_width)
        .attr("stroke-linecap", "round")
        .attr("stroke-linejoin", "round")
        .end();
  }
  // Written after the gaps and glyphs and outside the masked group, so the dots stay whole and in
  // front.
  for (const Dot& d : deferred) write_dot(svg, d);
  svg.close("g");
}

// Several wheels: the line tags, endpoint markers, ring badges and the legend rows.
void write_legend(Svg& svg, const ChartLayout& layout, const ChartTheme& theme) {
  // Sets the font and centring that the numbers of tags, markers, badges and legend rows inherit.
  svg.open("g")
      .attr("fill", theme.degree_label_fill)
      .attr("font-family", theme.font_family)
      .attr("font-size", "12")
      .attr("text-anchor", "middle")
      .start();
  for (const LineTag& tag : layout.line_tags) {
    // The disc in the gap colour clears the line behind the number, so it must be written before
    // the text. Wheel indexes start at 0 and printed numbers at 1.
    svg.open("circle").point("cx", "cy", tag.point).attr("r", "6.5").attr("fill", theme.gap_fill).end();
    svg.open("text").num("x", tag.point.x).num("y", tag.point.y + 4.0)
        .content_start().integer(tag.wheel + 1).close("text");
  }
  for (const AspectMarker& marker : layout.endpoint_markers) {
    write_numbered_dot(svg, marker.point, layout.wheels[marker.wheel].colour, marker.wheel + 1);
  }
  for (std::size_t i = 0; i < layout.wheels.size(); ++i) {
    const WheelLayout& wheel = layout.wheels[i];
    write_numbered_dot(svg, wheel.badge.value_or(Point{}), wheel.colour, i + 1);
  }
  svg.open("g").attr("id", "legend").start();
  for (std::size_t i = 0; i < layout.wheels.size(); ++i) {
    const WheelLayout& wheel = layout.wheels[i];
    // Rows are 22 units apart: with an origin at y = 880 the second row is at 902.
    const Point row{layout.legend_origin.x, layout.legend_origin.y + 22.0 * static_cast<double>(i)};
    write_numbered_dot(svg, row, wheel.colour, i + 1);
    // The label starts 16 units right of the row's point, clear of the number centred at 4, and
    // overrides the inherited centring so that the labels line up on the left.
    svg.open("text").num("x", row.x + 16.0).num("y", row.y + 4.0).attr("text-anchor", "start")
        .escaped_content(wheel.legend_label, "text");
  }
  svg.close("g");
  svg.close("g");
}

}  // namespace

std::expected<std::string, RenderError> render_svg(const RenderChart& chart,
                                                   const ChartTheme& theme) {
  // Runs before the layout, so a rejected chart produces no output at all.
  if (auto fault = check_wheels(chart)) return std::unexpected(std::move(*fault));

  const ChartLayout layout = layout_chart(chart, theme);
  const bool several = layout.wheels.size() > 1;
  // These sizes are starting capacities, not limits; a longer document makes the buffer grow.
  Svg svg(several ? 120000 : 60000);

  write_frame(svg, chart, layout, theme);
  write_zodiac(svg, layout, theme);
  for (std::size_t i = 0; i < layout.wheels.size(); ++i) write_wheel(svg, layout, i, theme);
  // Written for charts without aspects too, and before the aspect lines, so that their end dots
  // lie over the circle.
  write_aspect_circle(svg, layout, theme);
  if (layout.aspect_lines) write_aspects(svg, layout, theme);
  if (several) write_legend(svg, layout, theme);
  svg.close("svg");
  return svg.finish();
}

}  // namespace tellavor::chart
