// Exact longitudes: conversions from decimal texts, component checks, printing, zodiac
// order, absolute difference and the opposite point; the order and difference are also
// checked on random decimal inputs against a base-10^9 big-integer reference.
#include "chart/longitude.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace tellavor::chart {
namespace {

// Stores the digits as given, without dropping trailing zeros, so a caller must not pass a
// fraction that ends in 0.
ExactArcseconds exact(std::uint32_t seconds, std::vector<std::uint8_t> fraction = {}) {
  return ExactArcseconds{std::move(fraction), seconds};
}

// Reads "444441.6"-style texts as exact values (test input only).
ExactArcseconds parse_exact(std::string_view text) {
  // With two zero components in front, the text is read as seconds with factor 1 and its digits
  // pass through unchanged. value() throws on a malformed text, which fails the test.
  return dms_to_arcseconds({std::string_view("0"), std::string_view("0"), text}, 0).value();
}

// Each row runs one input through the conversion and compares the printed result. In "0.0001" the
// digit 1 becomes 3600; dividing by ten at each of the four places leaves the digits 0, 0, 6, 3
// from the right, which print as 0.36.
TEST(DmsToArcseconds, ConvertsOrRefuses) {
  struct Case {
    std::vector<std::string_view> texts;
    std::uint32_t whole_degrees;
    // No value means that the conversion must refuse the input.
    std::optional<std::string> want;  // format_arcseconds of the result
  };
  const Case cases[] = {
      {{"359.5"}, 0, "1294200"},
      {{"15", "30", "0"}, 120, "487800"},
      {{"12.5"}, 0, "45000"},
      {{"0.0001"}, 0, "0.36"},
      {{"0.1234567"}, 0, "444.44412"},
      {{"123.456"}, 0, "444441.6"},
      {{"5."}, 0, "18000"},
      {{"+5"}, 0, "18000"},
      {{"0", "0", "59.999"}, 0, "59.999"},
      {{"1193046"}, 0, "4294965600"},
      {{"0"}, 1193046, "4294965600"},
      {{"1193047"}, 0, std::nullopt},
      {{"0"}, 1193047, std::nullopt},
      {{"1193046", "0", "1696"}, 0, std::nullopt},    // total overflows 32 bits
      {{"1193046", "0", "1695"}, 0, "4294967295"},    // just fits
      {{"4294967296"}, 0, std::nullopt},              // whole part does not fit
      {{".5"}, 0, std::nullopt},
      {{"+"}, 0, std::nullopt},
      {{"-"}, 0, std::nullopt},
      {{"-5"}, 0, std::nullopt},
      {{"++5"}, 0, std::nullopt},
      {{"1e2"}, 0, std::nullopt},
      {{" 5"}, 0, std::nullopt},
      {{"5.5x"}, 0, std::nullopt},
      {{"5.-5"}, 0, std::nullopt},
      {{}, 0, std::nullopt},
      {{"1.5", "0"}, 0, std::nullopt},  // a fraction before the last component
  };
  for (const Case& c : cases) {
    const auto got = dms_to_arcseconds(std::span<const std::string_view>(c.texts), c.whole_degrees);
    // front() is undefined on an empty vector, and one row has no components.
    const std::string label = c.texts.empty() ? "<none>" : std::string(c.texts.front());
    if (!c.want) {
      EXPECT_FALSE(got.has_value()) << label;
    } else {
      // ASSERT leaves the test here on failure, before the empty optional would be dereferenced
      // below.
      ASSERT_TRUE(got.has_value()) << label;
      EXPECT_EQ(format_arcseconds(*got), *c.want) << label;
    }
  }
}

// 0.1234567 × 3600 is 444.4441200, so two zeros have to go. 1.5 × 3600 is 5400 exactly, so there
// the whole fraction disappears.
TEST(DmsToArcseconds, FractionDigitsNeverEndInZero) {
  const auto got = dms_to_arcseconds({"0.1234567"}, 0).value();
  EXPECT_EQ(got.arcseconds, 444u);
  EXPECT_EQ(got.fraction, (std::vector<std::uint8_t>{4, 4, 4, 1, 2}));
  EXPECT_TRUE(dms_to_arcseconds({"1.5000"}, 0).value().fraction.empty());
}

TEST(ParseDmsComponent, ChecksAndReads) {
  struct Case {
    DmsComponent component;
    std::string_view text;
    bool fraction_allowed;
    std::optional<double> value;
    std::string message;  // expected error text when no value
  };
  // "1.5x" is passed with fractions forbidden and must still report a bad decimal, which pins the
  // order of the checks. "99999999999" does not fit 32 bits and must come back as a range fault,
  // not as a malformed text.
  const Case cases[] = {
      {DmsComponent::Minute, "59.5", true, 59.5, ""},
      {DmsComponent::Degree, "29.75", true, 29.75, ""},
      {DmsComponent::Degree, "007", false, 7.0, ""},
      {DmsComponent::Minute, "60", true, std::nullopt, "minute must be in [0, 60)"},
      {DmsComponent::Degree, "30", true, std::nullopt, "degree must be in [0, 30)"},
      {DmsComponent::Second, "99999999999", true, std::nullopt, "second must be in [0, 60)"},
      {DmsComponent::Minute, "5.5", false, std::nullopt, "only the last component may have a fraction"},
      {DmsComponent::Minute, "5.", true, std::nullopt, "invalid decimal for minute"},
      {DmsComponent::Minute, "+5", true, std::nullopt, "invalid decimal for minute"},
      {DmsComponent::Degree, "-1", true, std::nullopt, "invalid decimal for degree"},
      {DmsComponent::Second, "", true, std::nullopt, "invalid decimal for second"},
      {DmsComponent::Second, "1e1", true, std::nullopt, "invalid decimal for second"},
      {DmsComponent::Degree, "1.5x", false, std::nullopt, "invalid decimal for degree"},
  };
  for (const Case& c : cases) {
    const auto got = parse_dms_component(c.component, c.text, c.fraction_allowed);
    if (c.value) {
      ASSERT_TRUE(got.has_value()) << c.text;
      // Exact comparison works because 59.5, 29.75 and 7 are all representable as doubles.
      EXPECT_EQ(*got, *c.value) << c.text;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error().component, c.component);
      EXPECT_EQ(fmt_dms_error(got.error()), c.message) << c.text;
    }
  }
}

// Builds the errors by hand, which also covers SecondsRequireMinutes, a fault that
// parse_dms_component does not return.
TEST(DmsError, Messages) {
  EXPECT_EQ(fmt_dms_error({DmsComponent::Longitude, DmsFault::InvalidDecimal}), "invalid decimal for longitude");
  EXPECT_EQ(fmt_dms_error({DmsComponent::Longitude, DmsFault::ComponentOutOfRange}),
            "longitude must be in [0, 360)");
  EXPECT_EQ(fmt_dms_error({DmsComponent::Second, DmsFault::SecondsRequireMinutes}), "seconds require minutes");
}

TEST(FormatArcseconds, PrintsExactDigits) {
  EXPECT_EQ(format_arcseconds(exact(0)), "0");
  EXPECT_EQ(format_arcseconds(exact(45000)), "45000");
  EXPECT_EQ(format_arcseconds(exact(444441, {6})), "444441.6");
  // The zero in front of the 3 is significant and must be printed.
  EXPECT_EQ(format_arcseconds(exact(0, {0, 3})), "0.03");
}

// The ten-digit fraction takes the text-reading path and 1296000 the division path; both must end
// at the cap.
TEST(ArcsecondsToDegrees, NeverReaches360) {
  EXPECT_EQ(arcseconds_to_degrees(exact(45000)), 12.5);
  EXPECT_EQ(arcseconds_to_degrees(parse_exact("1295999.9999999999")), 359.99999999999994);
  EXPECT_EQ(arcseconds_to_degrees(exact(1296000)), 359.99999999999994);
  EXPECT_EQ(arcseconds_to_degrees(exact(0)), 0.0);
}

// Compares the short cut by integer division with plain reading of the decimal text. The doubles
// must be identical, not merely close.
TEST(ArcsecondsToDegrees, EqualsReadingTheDecimalText) {
  auto by_text = [](const ExactArcseconds& v) {
    const std::string text = format_arcseconds(v);
    double seconds = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    const double degrees = seconds / 3600.0;
    return degrees < LARGEST_DEGREES_BELOW_360 ? degrees : LARGEST_DEGREES_BELOW_360;
  };
  // The fixed values sit on the edges between the paths: nine against ten fraction digits, and
  // 2^53 against 2^53 + 1, where the first is still divided and the second is read as text.
  std::vector<ExactArcseconds> values = {
      exact(1009328, {0, 7, 6}), exact(0, {0, 0, 0, 0, 0, 0, 0, 0, 1}),
      exact(1295999, {9, 9, 9, 9, 9, 9, 9, 9, 9}), exact(1295999, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}),
      exact(4294967295u, {9, 9, 9, 9, 9, 9, 9, 9, 9}), exact(4294967295u, {5}),
      exact(9007199, {2, 5, 4, 7, 4, 0, 9, 9, 3}),  // 2^53 + 1 in units of 10^-9
      exact(9007199, {2, 5, 4, 7, 4, 0, 9, 9, 2}),  // 2^53 exactly
  };
  // The fixed seed makes every run draw the same values, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) {
    ExactArcseconds v;
    // Odd rounds stay between 0 and 1296000. Even rounds use the whole 32-bit range, where a value
    // above a full circle gives the cap on both sides.
    v.arcseconds = static_cast<std::uint32_t>(random() % (k % 2 ? 1296001 : 4294967296u));
    // Zero to twelve digits, so lengths on both sides of the nine-digit limit occur.
    const std::size_t digits = random() % 13;
    for (std::size_t d = 0; d < digits; ++d) v.fraction.push_back(static_cast<std::uint8_t>(random() % 10));
    // Keeps the rule that a fraction never ends in 0.
    if (!v.fraction.empty() && v.fraction.back() == 0) v.fraction.back() = 1;
    values.push_back(std::move(v));
  }
  for (const ExactArcseconds& v : values) {
    ASSERT_EQ(arcseconds_to_degrees(v), by_text(v)) << format_arcseconds(v);
  }
}

// 5.99 against 6 shows that the whole seconds decide before any fraction digit is looked at.
TEST(ExactComparison, WholeSecondsThenFractionDigits) {
  EXPECT_LT(exact(5, {9, 9}), exact(6));
  EXPECT_LT(exact(5), exact(5, {0, 1}));
  EXPECT_LT(exact(5, {1}), exact(5, {1, 2}));  // a prefix is smaller
  EXPECT_LT(exact(5, {1, 2}), exact(5, {2}));
  EXPECT_EQ(exact(5, {1, 2}), exact(5, {1, 2}));
}

// Counted from 350°, 5° is 15° along and 355° is 5° along, so 5° follows although its number is
// smaller. Equal positions do not follow each other.
TEST(FollowsInZodiacOrder, CountsFromTheOrigin) {
  const auto d = [](std::uint32_t degrees) { return exact(degrees * 3600); };
  EXPECT_TRUE(follows_in_zodiac_order(d(5), d(355), d(350)));
  EXPECT_FALSE(follows_in_zodiac_order(d(355), d(5), d(350)));
  EXPECT_FALSE(follows_in_zodiac_order(d(5), d(5), d(350)));
  EXPECT_TRUE(follows_in_zodiac_order(d(20), d(10), d(10)));
  EXPECT_FALSE(follows_in_zodiac_order(d(10), d(20), d(10)));  // the origin itself comes first
  // A hundredth of an arcsecond past 10° is enough to come later.
  EXPECT_TRUE(follows_in_zodiac_order(exact(36000, {0, 1}), d(10), d(0)));
}

// In 1 − 0.001 the borrow runs through all three places, leaving 999 and using up the whole
// second. In 2.5 − 1.5 the only fraction digit becomes 0 and must be dropped for the result to
// equal exact(1).
TEST(AbsDifference, ExactInEitherOrder) {
  EXPECT_EQ(abs_difference(exact(10, {2, 5}), exact(3, {5})), exact(6, {7, 5}));
  EXPECT_EQ(abs_difference(exact(3, {5}), exact(10, {2, 5})), exact(6, {7, 5}));
  const ExactArcseconds zero = abs_difference(exact(7), exact(7));
  EXPECT_EQ(zero.arcseconds, 0u);
  EXPECT_TRUE(zero.fraction.empty());
  EXPECT_EQ(abs_difference(exact(1), exact(0, {0, 0, 1})), exact(0, {9, 9, 9}));
  EXPECT_EQ(abs_difference(exact(2, {5}), exact(1, {5})), exact(1));  // trailing zeros dropped
}

// 200° takes the branch that subtracts half a turn, the other inputs the one that adds it. 179.99°
// is 647964 arcseconds, and adding 648000 gives 1295964.
TEST(OppositePoint, HalfATurnAway) {
  const auto at = [](std::string_view text) { return longitude_from_exact(dms_to_arcseconds({text}, 0).value()); };
  const Longitude a = opposite_point(at("200"));
  EXPECT_EQ(a.arcseconds, 20u * 3600);
  EXPECT_EQ(a.degrees, 20.0);
  EXPECT_EQ(a.arc_minutes, 1200u);
  const Longitude b = opposite_point(at("179.99"));
  EXPECT_EQ(format_arcseconds(b), "1295964");
  // The sum in doubles may differ from the literal in the last bits, so this check allows a few
  // units of rounding.
  EXPECT_DOUBLE_EQ(b.degrees, 359.99);
  const Longitude c = opposite_point(at("0"));
  EXPECT_EQ(c.arcseconds, 180u * 3600);
  EXPECT_EQ(c.degrees, 180.0);
  const Longitude d = opposite_point(at("12.0000001"));
  EXPECT_EQ(format_arcseconds(d), "691200.00036");
  Longitude top = at("179.999999999");
  // Adding 180 to this double rounds to 360, so the expected result depends on the cap.
  top.degrees = 179.99999999999997;
  EXPECT_EQ(opposite_point(top).degrees, 359.99999999999994);  // never 360
}

// --- Property test against a big-integer reference --------------------------------------

// A non-negative integer in base 10^9, least significant limb first.
struct BigNat {
  // Holds no zero limbs at the high end, and zero itself is the empty vector. compare depends on
  // this when it looks at the sizes first.
  std::vector<std::uint32_t> limbs;

  // Cuts groups of nine digits from the right: "1234567890123" becomes the limbs 567890123 and
  // 1234. Leading zeros can produce empty high limbs, which trim removes.
  static BigNat from_decimal(std::string_view digits) {
    BigNat n;
    for (std::size_t end = digits.size(); end > 0;) {
      const std::size_t begin = end >= 9 ? end - 9 : 0;
      n.limbs.push_back(static_cast<std::uint32_t>(std::stoul(std::string(digits.substr(begin, end - begin)))));
      end = begin;
    }
    n.trim();
    return n;
  }
  void trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }
  std::string to_decimal() const {
    if (limbs.empty()) return "0";
    std::string out = std::to_string(limbs.back());
    // Every limb below the top one is padded to nine digits; without that the limbs {5, 1} would
    // print as "15" instead of "1000000005".
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs[i]);
      out += std::string(9 - part.size(), '0') + part;
    }
    return out;
  }
  friend int compare(const BigNat& a, const BigNat& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    }
    return 0;
  }
  friend BigNat operator+(const BigNat& a, const BigNat& b) {
    BigNat r;
    std::uint64_t carry = 0;
    // The loop goes on while a carry is left, so the result can be one limb longer than both
    // operands.
    for (std::size_t i = 0; i < std::max(a.limbs.size(), b.limbs.size()) || carry; ++i) {
      std::uint64_t s = carry;
      if (i < a.limbs.size()) s += a.limbs[i];
      if (i < b.limbs.size()) s += b.limbs[i];
      r.limbs.push_back(static_cast<std::uint32_t>(s % 1000000000));
      carry = s / 1000000000;
    }
    r.trim();
    return r;
  }
  friend BigNat operator*(const BigNat& a, std::uint32_t m) {
    BigNat r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.limbs.size() || carry; ++i) {
      // A limb below 10^9 times a 32-bit factor, plus the carry, fits 64 bits.
      const std::uint64_t s = carry + (i < a.limbs.size() ? std::uint64_t{a.limbs[i]} * m : 0);
      r.limbs.push_back(static_cast<std::uint32_t>(s % 1000000000));
      carry = s / 1000000000;
    }
    r.trim();
    return r;
  }
  // a − b for a ≥ b.
  friend BigNat operator-(const BigNat& a, const BigNat& b) {
    BigNat r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
      // Signed arithmetic lets the difference go below zero, which is how the borrow is detected.
      std::int64_t d = static_cast<std::int64_t>(a.limbs[i]) - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
      borrow = d < 0 ? 1 : 0;
      if (d < 0) d += 1000000000;
      r.limbs.push_back(static_cast<std::uint32_t>(d));
    }
    r.trim();
    return r;
  }
};

// A drawn text has at most 25 places, and two rounds of extending a neighbour by a digit make at
// most 27.
constexpr std::size_t SCALE_DIGITS = 40;  // more fraction places than any input has

// The value × 10^SCALE_DIGITS as a big integer, from its decimal text.
BigNat scaled(std::string_view text) {
  const auto dot = text.find('.');
  std::string digits(text.substr(0, dot));
  std::string fraction = dot == std::string_view::npos ? "" : std::string(text.substr(dot + 1));
  // Filling up with zeros gives all values the same scale, so they can be compared and subtracted
  // as integers: "12.5" becomes 125 followed by 39 zeros.
  fraction.resize(SCALE_DIGITS, '0');
  return BigNat::from_decimal(digits + fraction);
}

// Back from the scaled integer to the shortest decimal text.
std::string unscaled(const BigNat& n) {
  std::string digits = n.to_decimal();
  // Makes sure that one digit is left for the whole part. 0.36 is stored as 36 and 38 zeros, which
  // is 40 digits, so one zero goes in front.
  if (digits.size() <= SCALE_DIGITS) digits.insert(0, SCALE_DIGITS + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - SCALE_DIGITS);
  std::string fraction = digits.substr(digits.size() - SCALE_DIGITS);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? whole : whole + "." + fraction;
}

class RandomDecimals {
 public:
  explicit RandomDecimals(std::uint32_t seed) : rng_(seed) {}

  // An arcsecond text below 1296000 with up to 25 fraction digits; often close to `near`
  // so that ties and long common prefixes are exercised.
  std::string next(const std::string* near = nullptr) {
    // One call in three with a neighbour stays close to it: half of those return the same text,
    // the others add one digit.
    if (near != nullptr && pick(3) == 0) {
      std::string t = *near;
      if (pick(2) == 0) return t;
      if (t.find('.') == std::string::npos) t += '.';
      return t + std::to_string(pick(10));  // one more fraction digit (maybe 0: same value)
    }
    std::string text = std::to_string(pick(1296000));
    const std::size_t places = pick(26);
    if (places > 0) {
      text += '.';
      for (std::size_t i = 0; i < places; ++i) text += static_cast<char>('0' + pick(10));
    }
    return text;
  }

 private:
  // Uniform from 0 to n − 1; n must be at least 1, or the subtraction wraps.
  std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
  std::mt19937 rng_;
};

// Draws an origin, a previous position and a candidate, then checks order, difference and
// comparison against the integer reference.
TEST(ExactArithmeticProperty, AgreesWithBigIntegerReference) {
  RandomDecimals random(20261231);
  const BigNat full = scaled("1296000");
  // (v − origin) mod 360° in the reference.
  const auto offset = [&](const BigNat& v, const BigNat& origin) {
    // The reference can only subtract a smaller number from a larger one, so a full circle is
    // added first when v lies before the origin.
    return compare(v, origin) >= 0 ? v - origin : (v + full) - origin;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string o = random.next();
    const std::string p = random.next(&o);
    // Alternating the neighbour produces ties of the candidate with the origin as well as with the
    // previous position.
    const std::string c = random.next(i % 2 == 0 ? &o : &p);
    const ExactArcseconds eo = parse_exact(o), ep = parse_exact(p), ec = parse_exact(c);
    const BigNat bo = scaled(o), bp = scaled(p), bc = scaled(c);

    // Strictly greater, because a candidate equal to the previous position does not follow it.
    const bool want_follows = compare(offset(bc, bo), offset(bp, bo)) > 0;
    EXPECT_EQ(follows_in_zodiac_order(ec, ep, eo), want_follows) << c << " after " << p << " from " << o;

    const BigNat diff = compare(bc, bp) >= 0 ? bc - bp : bp - bc;
    EXPECT_EQ(format_arcseconds(abs_difference(ec, ep)), unscaled(diff)) << c << " - " << p;
    EXPECT_EQ(format_arcseconds(abs_difference(ep, ec)), unscaled(diff)) << p << " - " << c;

    const int order = compare(bc, bp);
    EXPECT_EQ(ec < ep, order < 0) << c << " < " << p;
    EXPECT_EQ(ec == ep, order == 0) << c << " == " << p;
  }
}

// Multiplies the scaled integer by 3600 and expects the same digits from the conversion, with up
// to 19 decimal places.
TEST(ExactArithmeticProperty, DegreeTextsConvertExactly) {
  std::mt19937 rng(7);
  const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
  for (int i = 0; i < 2000; ++i) {
    std::string text = std::to_string(pick(360));
    const std::size_t places = pick(20);
    if (places > 0) text += '.';
    for (std::size_t k = 0; k < places; ++k) text += static_cast<char>('0' + pick(10));
    const auto got = dms_to_arcseconds({std::string_view(text)}, 0);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(format_arcseconds(*got), unscaled(scaled(text) * 3600)) << text;
  }
}

}  // namespace
}  // namespace tellavor::chart
