// Value conversions of the chart document. Longitudes keep their exact decimal value:
// a float that is a whole number of arc minutes is taken as such; any other float goes
// through its shortest decimal text into the exact arcsecond arithmetic.
#include "adapters/json/values.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace tellavor::document {

using chart::AspectKind;
using chart::DmsComponent;
using chart::Longitude;

namespace {

// The order carries meaning: a sign's index times 30 is the degree it starts at, so Leo at index 4
// starts at 120. The first three letters of each name also serve as its short form, so they must
// stay distinct.
constexpr std::array<std::string_view, 12> SIGNS = {
    "Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
    "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

struct KindCode {
  std::string_view code;
  AspectKind kind;
};
// Each code must be exactly three bytes long, because aspect_kind_from_text consults this table
// only for texts of that size.
constexpr std::array<KindCode, 7> KIND_CODES = {{
    {"cnj", AspectKind::Conjunction},
    {"ssx", AspectKind::SemiSextile},
    {"sxt", AspectKind::Sextile},
    {"sqr", AspectKind::Square},
    {"tri", AspectKind::Trine},
    {"qnx", AspectKind::Quincunx},
    {"opp", AspectKind::Opposition},
}};

// Maps only A to Z, whatever the locale; bytes of multi-byte UTF-8 characters pass through
// unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The size check comes first because the loop indexes `b` by the length of `a`. It also makes a
// mere prefix such as "Le" differ from "Leo".
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
  }
  return true;
}

// The gaps between the ranges leave out the other control characters, the surrogates, U+FFFE and
// U+FFFF. The marker 0xFFFFFFFF that check_xml_text uses for undecodable input lies above the last
// range and is refused here too.
bool xml_allowed(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

// Both parameters are strings and their order is the reverse of the first two DocumentError
// members, so a swap would still compile.
DocumentErrors schema_error(std::string path, std::string message) {
  return {DocumentError{std::move(message), std::move(path), "schema"}};
}

std::expected<std::string, DocumentErrors> check_xml_text(std::string_view text,
                                                          std::string_view path) {
  // Texts come from the reader, so they are well-formed UTF-8; a stray byte is refused
  // all the same rather than passed on.
  std::size_t k = 0;
  // Decodes one code point per pass: the lead byte gives the length and top bits, each
  // continuation byte adds six bits. EF BF BE gives 0xF, then 0x3FF, then 0xFFFE, which is
  // refused.
  while (k < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[k]);
    std::uint32_t cp = 0;
    std::size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4;
      cp = b0 & 0x07;
    } else {
      cp = 0xFFFFFFFF;
    }
    // A sequence cut off by the end of the text is marked bad before the loop below, whose
    // condition then keeps it from reading past the end.
    if (k + len > text.size()) cp = 0xFFFFFFFF;
    for (std::size_t j = 1; j < len && cp != 0xFFFFFFFF; ++j) {
      const auto b = static_cast<unsigned char>(text[k + j]);
      if ((b & 0xC0) != 0x80) {
        cp = 0xFFFFFFFF;
      } else {
        cp = (cp << 6) | (b & 0x3F);
      }
    }
    if (!xml_allowed(cp)) {
      return std::unexpected(schema_error(std::string(path), "character forbidden in XML 1.0"));
    }
    k += len;
  }
  return std::string(text);
}

std::optional<AspectKind> aspect_kind_from_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // No return when the codes fail to match: "120" and "+90" are also three characters long and
  // must go on to the digit parser.
  if (text.size() == 3) {
    for (const auto& code : KIND_CODES) {
      if (iequals(text, code.code)) return code.kind;
    }
  }
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so `value` is at most 65535 before the next multiplication and
    // cannot wrap in 32 bits. Leading zeros are harmless at any length.
    if (value > 65535) return std::nullopt;
  }
  return chart::kind_from_angle(value);
}

std::string number_text(double x) {
  if (x == 0.0 || !std::isfinite(x)) return "0";
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double.
  // That takes at most 24 characters in this format, so the buffer cannot run out.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  const bool exp_negative = exp_text.front() == '-';
  // from_chars does not accept a leading plus, so the sign is removed by hand and applied
  // afterwards.
  if (exp_text.front() == '+' || exp_text.front() == '-') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  if (exp_negative) exponent = -exponent;

  // The value is now `digits` as an integer times ten to the power `exponent - last`. For 123.456
  // the digits are "123456", the exponent 2 and `last` 5, so the point goes after the third digit.
  // 1e21 has `last` 0 and gets 21 zeros appended; 1e-7 gets six zeros between the point and its
  // digit.
  const int last = static_cast<int>(digits.size()) - 1;
  if (exponent >= last) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent - last), '0');
  } else if (exponent >= 0) {
    out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent) + 1);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

namespace {

std::expected<Longitude, DocumentErrors> degrees_to_longitude(double x, std::string_view path) {
  const auto out_of_range = [&] {
    return std::unexpected(schema_error(std::string(path), "expected longitude in [0, 360)"));
  };
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  if (!(x >= 0.0 && x < 360.0)) return out_of_range();
  if (x == 0.0) x = 0.0;  // a negative zero is stored as zero
  double rounded = std::round(x * 60.0);
  rounded = std::clamp(rounded, 0.0, 4294967295.0);
  const auto m = static_cast<std::uint32_t>(rounded);
  Longitude lon;
  // Dividing back tells whether `x` is the double nearest to a whole minute. 1.0/60.0 is then
  // exactly 60 arcseconds, whereas its decimal text 0.016666666666666666 would fall slightly
  // short.
  if (static_cast<double>(m) / 60.0 == x) {
    lon.arcseconds = m * 60;
    lon.degrees = x;
    lon.arc_minutes = m;
    return lon;
  }
  const std::string text = number_text(x);
  const auto exact = chart::dms_to_arcseconds({std::string_view(text)}, 0);
  if (!exact) return out_of_range();
  static_cast<chart::ExactArcseconds&>(lon) = *exact;
  lon.degrees = x;
  // `m` was rounded to nearest but the minute must be rounded down. 10.999999999999998 rounds to
  // 660, whose 11 degrees exceed `x`, so 659 is stored. With `m` at 0 the comparison is false, so
  // the subtraction cannot wrap.
  lon.arc_minutes = x < static_cast<double>(m) / 60.0 ? m - 1 : m;
  return lon;
}

std::expected<Longitude, DocumentErrors> in_sign_to_longitude(const InSign& p,
                                                              std::string_view path) {
  const std::string base(path);
  std::optional<std::uint32_t> sign;
  for (std::size_t s = 0; s < SIGNS.size() && !sign; ++s) {
    if (iequals(p.sign, SIGNS[s]) || (p.sign.size() == 3 && iequals(p.sign, SIGNS[s].substr(0, 3)))) {
      sign = static_cast<std::uint32_t>(s);
    }
  }
  if (!sign) return std::unexpected(schema_error(base + ".sign", "unknown sign"));

  const std::string d_text = number_text(p.deg);
  const std::string m_text = p.min ? number_text(*p.min) : std::string("0");
  const std::string s_text = p.sec ? number_text(*p.sec) : std::string("0");

  // The last argument says whether this is the last component given, the only one that may carry a
  // fraction. The checks run in the order degree, seconds without minutes, minute, second, and the
  // first failure decides the reported path.
  const auto degree = chart::parse_dms_component(DmsComponent::Degree, d_text,
                                                 !p.min.has_value() && !p.sec.has_value());
  if (!degree) {
    return std::unexpected(schema_error(base + ".deg", chart::fmt_dms_error(degree.error())));
  }
  if (p.sec && !p.min) {
    return std::unexpected(schema_error(base + ".sec", "seconds require minutes"));
  }
  const auto minute =
      chart::parse_dms_component(DmsComponent::Minute, m_text, !p.sec.has_value());
  if (!minute) {
    return std::unexpected(schema_error(base + ".min", chart::fmt_dms_error(minute.error())));
  }
  const auto second = chart::parse_dms_component(DmsComponent::Second, s_text, true);
  if (!second) {
    return std::unexpected(schema_error(base + ".sec", chart::fmt_dms_error(second.error())));
  }
  const std::uint32_t whole = 30 * *sign;
  // The exact sum of D, M or "0" and S or "0". An absent trailing component adds
  // nothing, so it is left out: the exact conversion takes fraction digits only on its
  // last text, and a fractional degree without minutes must still count (12.5 is 12°30').
  const std::array<std::string_view, 3> texts = {d_text, m_text, s_text};
  const std::size_t used = p.sec ? 3 : p.min ? 2 : 1;
  const auto exact = chart::dms_to_arcseconds(std::span(texts.data(), used), whole);
  if (!exact) return std::unexpected(schema_error(base, "invalid decimal for longitude"));

  Longitude lon;
  static_cast<chart::ExactArcseconds&>(lon) = *exact;
  // Used only for the floating-point value; the exact one comes from the texts. Regrouping the sum
  // could change its last bit, and the tests compare it exactly.
  double degrees = *second / 3600.0 + ((*degree + static_cast<double>(whole)) + *minute / 60.0);
  // The sum can round up to the start of the next sign, or to 360 for Pisces, so it is held at the
  // largest double below that limit.
  const double limit = std::nextafter(static_cast<double>(whole + 30), 0.0);
  if (degrees > limit) degrees = limit;
  lon.degrees = degrees;
  // Taken from the exact arcseconds, not from `degrees`, so floating-point rounding cannot reach
  // the minute: 1295999 / 60 gives 21599.
  lon.arc_minutes = exact->arcseconds / 60;
  return lon;
}

}  // namespace

std::expected<Longitude, DocumentErrors> position_to_longitude(const Position& position,
                                                               std::string_view path) {
  if (const auto* d = std::get_if<Degrees>(&position)) return degrees_to_longitude(d->value, path);
  return in_sign_to_longitude(std::get<InSign>(position), path);
}

std::optional<AspectKind> kind_from_document(const Kind& kind) {
  if (const auto* a = std::get_if<KindAngle>(&kind)) return chart::kind_from_angle(a->angle);
  return aspect_kind_from_text(std::get<KindName>(kind).text);
}

// A stored fault makes every later call return none, and a null list acts as an empty one. None
// alone does not tell the end from a bad element, so the caller has to look at `steps.fault` after
// the loop.
std::optional<AspectKind> next_kind(KindSteps& steps) {
  if (steps.fault || steps.list == nullptr || steps.next >= steps.list->size()) {
    return std::nullopt;
  }
  const std::size_t i = steps.next++;
  if (auto kind = kind_from_document((*steps.list)[i])) return kind;
  steps.fault = schema_error(steps.base + "[" + std::to_string(i) + "]", "unknown aspect kind");
  return std::nullopt;
}

}  // namespace tellavor::document
