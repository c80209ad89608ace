// The chart document the engine writes: object form throughout, every
// object's keys in byte order, numbers in the JSON writer's shortest form.
#include "astronomy/natal/document.hpp"

#include <cstdint>

#include "platform/json/writer.hpp"

namespace tellavor::astronomy {
namespace {

// Indexed by the numeric value of Body, so the order must follow that enum. The last name differs
// from the debug name MeanNode.
constexpr std::string_view DOCUMENT_BODY_NAMES[11] = {
    "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter",
    "Saturn", "Uranus", "Neptune", "Pluto", "NorthNode",
};

bool xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// True when `s` is well-formed UTF-8 made only of XML 1.0 characters.
bool xml_text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::uint32_t c;
    std::size_t len;
    if (b0 < 0x80) {
      c = b0;
      len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      c = b0 & 0x1Fu;
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      c = b0 & 0x0Fu;
      len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      c = b0 & 0x07u;
      len = 4;
    } else {
      // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5 upwards
      // (past U+10FFFF) end here.
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
      c = (c << 6) | (b & 0x3Fu);
    }
    // Overlong forms and surrogates are not characters.
    if ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    if (!xml_char(c)) return false;
    i += len;
  }
  return true;
}

}  // namespace

std::expected<std::string, NatalError> chart_document_json(
    const NatalChart& chart, std::optional<std::string_view> title,
    std::optional<std::string_view> label) {
  if ((title && !xml_text(*title)) || (label && !xml_text(*label)))
    return std::unexpected(NatalError{"invalid XML character", NatalErrorKind::InvalidRequest});

  // The calls below already issue the keys in byte order, so a new key has to be placed by hand at
  // its sorted position; house_system precedes houses because '_' sorts below 's'.
  platform::json::Writer w;
  w.begin_object();
  w.key("aspects").begin_array().begin_object();
  w.key("charts").begin_array().string("A").end_array();
  w.key("mode").string("auto");
  w.end_object().end_array();

  w.key("charts").begin_array().begin_object();
  // The houses decide four keys together, asc, house_system, houses and mc, which the key order
  // spreads over the object.
  const auto& houses = chart.houses;
  if (houses) w.key("asc").number(houses->asc);
  w.key("bodies").begin_array();
  for (const BodyPosition& b : chart.bodies) {
    w.begin_object();
    w.key("body").string(DOCUMENT_BODY_NAMES[static_cast<std::size_t>(b.body)]);
    w.key("lon").number(b.lon);
    w.key("retrograde").boolean(b.retrograde);
    w.end_object();
  }
  w.end_array();
  if (houses) {
    w.key("house_system").string(document_name(houses->system));
    w.key("houses").begin_array();
    for (double c : houses->cusps) w.number(c);
    w.end_array();
  }
  // Presence counts, not content: an empty label is written as an empty string, while an absent
  // one leaves the key out.
  if (label) w.key("label").string(*label);
  if (houses) w.key("mc").number(houses->mc);
  w.key("node").string("mean");
  if (title) w.key("title").string(*title);
  w.end_object().end_array();

  w.key("version").integer(1);
  w.end_object();
  return w.take();
}

}  // namespace tellavor::astronomy
