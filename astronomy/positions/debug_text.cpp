// Debug and display forms of floats for error messages.
#include "astronomy/positions/debug_text.hpp"

#include <charconv>
#include <cmath>

namespace tellavor::astronomy {

// Writes doubles as the shortest text that reads back to the same value, in two styles. The debug
// style keeps a value recognisable as a float, so 5 becomes 5.0, and uses an exponent outside 1e-4
// to 1e16, where 1e-07 becomes 1e-7. The display style is plain fixed notation and borrows the
// debug one for NaN and infinities.
void append_debug_f64(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  char buf[64];
  const double a = std::fabs(v);
  if (a == 0 || (a >= 1e-4 && a < 1e16)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    out += s;
    if (s.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  // Scientific: to_chars writes "1e-07" / "2.5e+16"; drop the "+" and leading zeros.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = s.find('e');
  out += s.substr(0, e + 1);
  std::string_view exp = s.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  if (!exp.empty() && exp.front() == '-') {
    out += '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out += exp;
}

void append_display_f64(std::string& out, double v) {
  if (!std::isfinite(v)) {
    append_debug_f64(out, v);
    return;
  }
  // Fixed notation can be long: the largest double has 309 digits, and the smallest needs over 320
  // decimals.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

}  // namespace tellavor::astronomy
