// Number and text formatting for the SVG writer: hundredths with halves away
// from zero, and XML escaping that never lets a control character through.
#include "chart/render.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tellavor::chart {

namespace {

constexpr char TWO_DIGITS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the signed count of hundredths: the integer part, then the fraction
// without its trailing zeros.
std::size_t write_hundredths(char* out, bool negative, std::uint64_t u) {
  char* p = out;
  if (negative) *p++ = '-';
  const auto frac = static_cast<unsigned>(u % 100);
  const std::uint64_t whole = u / 100;
  // Drawing coordinates have at most three integer digits; they skip the count.
  if (whole < 10) {
    *p++ = static_cast<char>('0' + whole);
  } else if (whole < 100) {
    std::memcpy(p, TWO_DIGITS + 2 * whole, 2);
    p += 2;
  } else if (whole < 1000) {
    *p = static_cast<char>('0' + whole / 100);
    std::memcpy(p + 1, TWO_DIGITS + 2 * (whole % 100), 2);
    p += 3;
  } else {
    p = std::to_chars(p, out + SVG_NUMBER_MAX, whole).ptr;
  }
  if (frac != 0) {
    *p++ = '.';
    if (frac % 10 != 0) {
      std::memcpy(p, TWO_DIGITS + 2 * frac, 2);
      p += 2;
    } else {
      *p++ = static_cast<char>('0' + frac / 10);
    }
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t write_svg_number(char* out, double x) {
  const double scaled = x * 100.0;
  if (std::fabs(scaled) < 4.0e9) {
    // Rounding half away from zero by hand: below 2^52 the truncation and the
    // remainder are exact, so this is std::round without the library call.
    auto n = static_cast<std::int64_t>(scaled);
    const double rest = scaled - static_cast<double>(n);
    if (rest >= 0.5) {
      ++n;
    } else if (rest <= -0.5) {
      --n;
    }
    const bool negative = n < 0;
    return write_hundredths(out, negative, static_cast<std::uint32_t>(negative ? -n : n));
  }
  const double rounded = std::round(scaled);
  std::int64_t n = 0;
  if (std::isnan(rounded)) {
    n = 0;
  } else if (rounded >= 9.2e18) {
    n = INT64_MAX;
  } else if (rounded <= -9.2e18) {
    n = -INT64_MAX;
  } else {
    n = static_cast<std::int64_t>(rounded);
  }
  const bool negative = n < 0;
  return write_hundredths(out, negative, static_cast<std::uint64_t>(negative ? -n : n));
}

void fmt_svg_number(std::string& out, double x) {
  char buf[SVG_NUMBER_MAX];
  out.append(buf, write_svg_number(buf, x));
}

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[i] and its scalar value, or
// 0 when the bytes there are not well-formed.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void write_xml_escaped(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, i, cp);
    if (len == 0) {
      // A byte that starts no well-formed character stands for one bad character.
      out.append(REPLACEMENT);
      ++i;
      continue;
    }
    switch (cp) {
      case U'&': out.append("&amp;"); break;
      case U'<': out.append("&lt;"); break;
      case U'>': out.append("&gt;"); break;
      case U'"': out.append("&quot;"); break;
      case U'\'': out.append("&apos;"); break;
      case U'\t':
      case U'\n':
      case U'\r': out.push_back(static_cast<char>(cp)); break;
      default:
        if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) {
          out.append(REPLACEMENT);
        } else {
          out.append(text.substr(i, len));
        }
    }
    i += len;
  }
}

}  // namespace tellavor::chart
