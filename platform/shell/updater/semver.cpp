// Semantic version parsing and precedence (semver.org 2.0.0, section 11).
#include "platform/shell/updater/semver.hpp"

#include <charconv>

namespace tellavor::platform::shell {

namespace {

// Turns version text into numbers and pre-release identifiers, and ranks two parsed versions.
// Parsing peels the text from the outside in: an optional "v", the build metadata after the first
// plus, the pre-release after the first dash, and last the three-part core. Ranking relies on
// parsing having refused leading zeros, because it compares numeric identifiers as text.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool identifier_ok(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// "0" passes but "01" does not. A value beyond 64 bits, such as 18446744073709551616, is refused
// by from_chars rather than wrapped.
bool number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Empty pieces are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty piece.
// That is how "1.2.3-" and "1.2.3+" come to be refused.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  const std::string bad = "invalid version `" + std::string(text) + "`";
  std::string_view s = text;
  if (s.starts_with('v')) s.remove_prefix(1);
  // The plus is handled before the dash because build metadata may itself contain dashes:
  // "1.2.3+a-b" has no pre-release.
  if (auto plus = s.find('+'); plus != std::string_view::npos) {
    for (auto id : split(s.substr(plus + 1), '.')) {
      if (!identifier_ok(id)) return std::unexpected(bad);
    }
    s = s.substr(0, plus);
  }
  SemVer v;
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    for (auto id : split(s.substr(dash + 1), '.')) {
      // The leading zero rule holds for purely numeric identifiers only: "01" is refused, "01a" is
      // kept.
      if (!identifier_ok(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return std::unexpected(bad);
      v.pre.emplace_back(id);
    }
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3 || !number(core[0], v.major) || !number(core[1], v.minor) || !number(core[2], v.patch)) {
    return std::unexpected(bad);
  }
  return v;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto& x = a.pre[i];
    const auto& y = b.pre[i];
    bool nx = all_digits(x), ny = all_digits(y);
    // Identifiers have no length limit, so they are never converted to integers: "11" beats "2" by
    // length, and "12" beats "11" by text.
    if (nx && ny) {
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros: longer is larger
      if (auto c = x <=> y; c != 0) return c;
    } else if (nx != ny) {
      return nx ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  return a.pre.size() <=> b.pre.size();
}

}  // namespace tellavor::platform::shell
