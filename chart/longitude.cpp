// Exact decimal arithmetic on arcsecond values: conversion from degree/minute/second
// texts, order round the zodiac, absolute difference and the opposite point. Every step
// works digit by digit on integers; floats appear only in the drawing copy.
#include "chart/longitude.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tellavor::chart {
namespace {

// Held in 64 bits so that sums and products are compared with it before they are narrowed to 32
// bits.
constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// True for an empty text as well, so a caller that needs at least one digit tests for emptiness
// itself. dms_to_arcseconds relies on this to accept "5.".
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whole part before the first ".", fraction after it (absent without a ".").
struct SplitDecimal {
  // Both views point into the caller's text and are valid only as long as that text is.
  std::string_view whole;
  // "5" gives no fraction, while "5." gives a present but empty one. parse_dms_component refuses
  // the second form; dms_to_arcseconds treats the two alike.
  std::optional<std::string_view> fraction;
};

// Only the first point splits. In "1.2.3" the fraction becomes "2.3", which later fails the digit
// check.
SplitDecimal split_decimal(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// Digits only (at least one) as an unsigned 32-bit value; none when it does not fit.
std::optional<std::uint32_t> parse_u32(std::string_view digits) {
  if (digits.empty() || !all_digits(digits)) return std::nullopt;
  std::uint64_t value = 0;
  // Testing after each digit keeps the value within 32 bits before the next multiplication, so the
  // 64-bit accumulator cannot wrap however long the text is. Leading zeros do no harm.
  for (char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > U32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

void drop_trailing_zeros(std::vector<std::uint8_t>& digits) {
  while (!digits.empty() && digits.back() == 0) digits.pop_back();
}

}  // namespace

// Fraction digits line up at the decimal point, so comparing them from the left gives numeric
// order, and a proper prefix is the smaller number. This needs fractions without trailing zeros:
// {5} and {5, 0} would otherwise compare as different.
std::strong_ordering operator<=>(const ExactArcseconds& a, const ExactArcseconds& b) {
  if (a.arcseconds != b.arcseconds) return a.arcseconds <=> b.arcseconds;
  return std::lexicographical_compare_three_way(a.fraction.begin(), a.fraction.end(),
                                                b.fraction.begin(), b.fraction.end());
}

bool operator==(const ExactArcseconds& a, const ExactArcseconds& b) {
  return a.arcseconds == b.arcseconds && a.fraction == b.fraction;
}

std::string_view dms_component_name(DmsComponent component) {
  switch (component) {
    case DmsComponent::Longitude: return "longitude";
    case DmsComponent::Degree: return "degree";
    case DmsComponent::Minute: return "minute";
    case DmsComponent::Second: return "second";
  }
  // Reached only for a value that is none of the enumerators above.
  return "longitude";
}

std::uint32_t dms_component_bound(DmsComponent component) {
  switch (component) {
    case DmsComponent::Longitude: return 360;
    case DmsComponent::Degree: return 30;
    case DmsComponent::Minute: return 60;
    case DmsComponent::Second: return 60;
  }
  return 360;
}

std::string fmt_dms_error(const DmsError& error) {
  const std::string name(dms_component_name(error.component));
  switch (error.fault) {
    case DmsFault::InvalidDecimal: return "invalid decimal for " + name;
    case DmsFault::FractionNotLast: return "only the last component may have a fraction";
    case DmsFault::ComponentOutOfRange:
      return name + " must be in [0, " + std::to_string(dms_component_bound(error.component)) + ")";
    case DmsFault::SecondsRequireMinutes: return "seconds require minutes";
  }
  return "invalid decimal for " + name;
}

// Each component is multiplied by its factor as on paper: the whole part goes straight into the
// total, the fraction digits run from right to left with a carry. For "12.5" the whole part gives
// 43200; the digit 5 gives 18000, which leaves digit 0 in the buffer and carries 1800, so the
// total is 45000.
std::optional<ExactArcseconds> dms_to_arcseconds(std::span<const std::string_view> components,
                                                 std::uint32_t whole_degrees) {
  static constexpr std::uint64_t FACTORS[] = {3600, 60, 1};
  if (components.empty() || components.size() > 3) return std::nullopt;
  // 1193046 × 3600 is the largest multiple of 3600 that fits 32 bits.
  if (whole_degrees > 1193046) return std::nullopt;
  std::uint64_t total = static_cast<std::uint64_t>(whole_degrees) * 3600;
  std::vector<std::uint8_t> buffer;  // least significant digit first
  std::size_t fraction_digits = 0;
  for (std::string_view c : components) fraction_digits += c.size();
  buffer.reserve(fraction_digits);  // at most one digit per character

  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::uint64_t factor = FACTORS[i];
    const SplitDecimal part = split_decimal(components[i]);
    std::string_view whole = part.whole;
    if (!whole.empty() && whole.front() == '+') whole.remove_prefix(1);
    const auto g = parse_u32(whole);  // rejects "", "+", "-5", "++5"
    if (!g) return std::nullopt;
    const std::uint64_t scaled = factor * *g;
    // The product of two values below 2^32 fits 64 bits, and total is at most U32_MAX here, so
    // neither test can wrap.
    if (scaled > U32_MAX || total + scaled > U32_MAX) return std::nullopt;
    total += scaled;

    const std::string_view fraction = part.fraction.value_or(std::string_view{});
    if (!all_digits(fraction)) return std::nullopt;
    // Fraction digits on an earlier component would be mixed into the wrong place.
    if (!fraction.empty() && i + 1 != components.size()) return std::nullopt;
    // The carry stays below the factor after each division by ten, so a fraction adds less than
    // one whole unit of its component.
    std::uint64_t carry = 0;
    for (auto it = fraction.rbegin(); it != fraction.rend(); ++it) {
      carry += factor * static_cast<std::uint64_t>(*it - '0');
      buffer.push_back(static_cast<std::uint8_t>(carry % 10));
      carry /= 10;
    }
    // What is left of the carry has moved past the decimal point and is whole arcseconds. It can
    // push the total over 32 bits, hence the second check.
    total += carry;
    if (total > U32_MAX) return std::nullopt;
  }

  // The reversal has to come first: drop_trailing_zeros looks at the back, which until now holds
  // the most significant digit. In the other order .03 would lose its leading zero and become .3.
  std::reverse(buffer.begin(), buffer.end());
  drop_trailing_zeros(buffer);
  return ExactArcseconds{std::move(buffer), static_cast<std::uint32_t>(total)};
}

std::optional<ExactArcseconds> dms_to_arcseconds(std::initializer_list<std::string_view> components,
                                                 std::uint32_t whole_degrees) {
  return dms_to_arcseconds(std::span<const std::string_view>(components.begin(), components.size()),
                           whole_degrees);
}

// The order of checks decides which fault is reported: a malformed decimal first, then a misplaced
// fraction, then the range. Unlike dms_to_arcseconds, it accepts neither a sign nor a bare point
// at the end.
std::expected<double, DmsError> parse_dms_component(DmsComponent component, std::string_view text,
                                                    bool fraction_allowed) {
  const auto fail = [component](DmsFault fault) {
    return std::unexpected(DmsError{component, fault});
  };
  const SplitDecimal part = split_decimal(text);
  if (part.whole.empty() || !all_digits(part.whole)) return fail(DmsFault::InvalidDecimal);
  if (part.fraction) {
    if (part.fraction->empty() || !all_digits(*part.fraction)) return fail(DmsFault::InvalidDecimal);
    if (!fraction_allowed) return fail(DmsFault::FractionNotLast);
  }
  const auto whole = parse_u32(part.whole);
  // The range is judged on the whole part, so "59.5" passes as a minute because 59 is below 60. A
  // number too long for 32 bits is also reported as out of range.
  if (!whole || *whole >= dms_component_bound(component)) return fail(DmsFault::ComponentOutOfRange);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return fail(DmsFault::InvalidDecimal);
  return value;
}

// Leading zeros of the fraction are kept, so {0, 3} after 0 prints as "0.03".
std::string format_arcseconds(const ExactArcseconds& value) {
  std::string text = std::to_string(value.arcseconds);
  if (!value.fraction.empty()) {
    text.push_back('.');
    for (std::uint8_t d : value.fraction) text.push_back(static_cast<char>('0' + d));
  }
  return text;
}

double arcseconds_to_degrees(const ExactArcseconds& value) {
  // When the value times 10^k (k fraction digits) is an integer of at most 2^53
  // and 10^k is exact, one division rounds the decimal correctly: the same
  // double as reading the decimal text. Nine digits keep the product in 64 bits.
  static constexpr double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << 53;
  double seconds = 0.0;
  std::uint64_t scaled = value.arcseconds;
  if (value.fraction.size() <= 9) {
    for (std::uint8_t d : value.fraction) scaled = scaled * 10 + d;
  }
  if (value.fraction.size() <= 9 && scaled <= EXACT_LIMIT) {
    // For 444441.6 this is 4444416 / 10, a single rounding.
    seconds = static_cast<double>(scaled) / POWERS[value.fraction.size()];
  } else if (value.fraction.size() <= 64) {
    // The decimal text in a stack buffer: whole seconds, point, fraction digits.
    char text[16 + 64];
    // A 32-bit value has at most ten digits, so with the point and up to 64 fraction digits the
    // text stays inside the 80 characters.
    char* end = std::to_chars(text, text + 16, value.arcseconds).ptr;
    *end++ = '.';
    for (std::uint8_t d : value.fraction) *end++ = static_cast<char>('0' + d);
    std::from_chars(text, end, seconds);
  } else {
    const std::string text = format_arcseconds(value);
    std::from_chars(text.data(), text.data() + text.size(), seconds);
  }
  const double degrees = seconds / 3600.0;
  // Values just under a full circle can round up to 360, and values of a full circle or more land
  // there or above; both get the cap.
  return degrees < LARGEST_DEGREES_BELOW_360 ? degrees : LARGEST_DEGREES_BELOW_360;
}

// Works by comparison alone, without subtracting, which presumes that all three values lie below a
// full circle. With origin 350°, candidate 5° and previous 355°, only the candidate is below the
// origin, so it comes later. A value equal to the origin counts as the very start.
bool follows_in_zodiac_order(const ExactArcseconds& candidate, const ExactArcseconds& previous,
                             const ExactArcseconds& origin) {
  const bool a = candidate < origin;
  const bool b = previous < origin;
  // A position before the origin has gone past 360° and so comes later.
  if (a != b) return a && !b;
  return candidate > previous;
}

// Subtracts from the last decimal place upwards, reading missing digits as 0. For 10.25 − 3.5 the
// digits are 5, then 2 − 5 = −3, which becomes 7 with a borrow; 10 − 3 − 1 leaves 6.75.
ExactArcseconds abs_difference(const ExactArcseconds& x, const ExactArcseconds& y) {
  const bool x_larger = x >= y;
  const ExactArcseconds& large = x_larger ? x : y;
  const ExactArcseconds& small = x_larger ? y : x;
  const std::size_t places = std::max(large.fraction.size(), small.fraction.size());
  std::vector<std::uint8_t> digits(places, 0);
  int borrow = 0;
  for (std::size_t k = places; k-- > 0;) {
    const int l = k < large.fraction.size() ? large.fraction[k] : 0;
    const int s = k < small.fraction.size() ? small.fraction[k] : 0;
    int d = l - s - borrow;
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    digits[k] = static_cast<std::uint8_t>(d);
  }
  drop_trailing_zeros(digits);
  // A remaining borrow means the larger value has the smaller fraction, so its whole part is
  // greater by at least one and the unsigned subtraction cannot wrap.
  return ExactArcseconds{std::move(digits),
                         large.arcseconds - small.arcseconds - static_cast<std::uint32_t>(borrow)};
}

Longitude opposite_point(const Longitude& p) {
  Longitude out;
  // Half a circle is a whole number of arcseconds, so the fraction is unchanged.
  out.fraction = p.fraction;
  out.arcseconds = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(p.arcseconds) + HALF_CIRCLE_ARCSECONDS) % FULL_CIRCLE_ARCSECONDS);
  out.arc_minutes =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(p.arc_minutes) + 10800) % 21600);
  // The branch is chosen on the integer minutes, not on the rounded degrees, so a double that
  // rounded up to 180 cannot pick the wrong side.
  if (p.arc_minutes < 10800) {
    out.degrees = std::min(p.degrees + 180.0, LARGEST_DEGREES_BELOW_360);
  } else {
    out.degrees = p.degrees - 180.0;
  }
  return out;
}

Longitude longitude_from_exact(ExactArcseconds value) {
  Longitude out;
  // Must run before the fraction is moved out below, since the conversion reads the fraction
  // digits.
  out.degrees = arcseconds_to_degrees(value);
  out.arc_minutes = value.arcseconds / 60;
  out.fraction = std::move(value.fraction);
  out.arcseconds = value.arcseconds;
  return out;
}

}  // namespace tellavor::chart
