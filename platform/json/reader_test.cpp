// Reader tests: numbers (integer literals exact, others correctly rounded), strings and
// escapes, positions, the depth budget, records read from buffered values (unknown keys
// ignored, over-long arrays, integer ranges, unit enums), and the path of a failure.
#include "platform/json/reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <random>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/json/record.hpp"
#include "platform/json/writer.hpp"

namespace tellavor::platform::json {
namespace {

// A failed EXPECT lets the function go on, so a text that fails to parse yields a default Value
// and the test reports again where it checks the content. ASSERT is not usable here, since it
// needs a function returning void.
Value parse_ok(std::string_view text) {
  auto v = parse_value(text);
  EXPECT_TRUE(v.has_value()) << text << ": " << (v ? "" : v.error().display());
  return v ? *v : Value{};
}

// If the text parses after all, the empty string returned also differs from the expected message,
// so the caller's comparison fails with it.
std::string parse_fail(std::string_view text) {
  auto v = parse_value(text);
  EXPECT_FALSE(v.has_value()) << text;
  return v ? "" : v.error().display();
}

// Compares representations because `==` treats 0.0 and -0.0 as equal, and the sign of zero must
// survive reading.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The kind is checked apart from the double because neighbours can share one: 18446744073709551615
// and 18446744073709551616 both convert to 2^64, yet the first still fits 64 unsigned bits and the
// second becomes Float. "-0" is Float since an integer has no negative zero, and 1e-400 underflows
// to a zero that keeps its sign instead of failing.
TEST(ReadNumber, Kinds) {
  struct Case {
    const char* text;
    Number::Kind kind;
    double value;
  };
  const Case cases[] = {
      {"0", Number::Kind::Unsigned, 0},
      {"18446744073709551615", Number::Kind::Unsigned, 18446744073709551615.0},
      {"-1", Number::Kind::Negative, -1},
      {"-9223372036854775808", Number::Kind::Negative, -9223372036854775808.0},
      {"-9223372036854775809", Number::Kind::Float, -9223372036854775809.0},
      {"18446744073709551616", Number::Kind::Float, 18446744073709551616.0},
      {"-0", Number::Kind::Float, -0.0},
      {"1.0", Number::Kind::Float, 1.0},
      {"1E2", Number::Kind::Float, 100.0},
      {"0.1", Number::Kind::Float, 0.1},
      {"2.2250738585072011e-308", Number::Kind::Float, 2.2250738585072011e-308},
      {"9007199254740993.0", Number::Kind::Float, 9007199254740992.0},  // ties to even
      {"1e-400", Number::Kind::Float, 0.0},
      {"-1e-400", Number::Kind::Float, -0.0},
      {"1.7976931348623157e308", Number::Kind::Float, 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    const Value v = parse_ok(c.text);
    ASSERT_EQ(v.kind, Value::Kind::Number) << c.text;
    EXPECT_EQ(v.number.kind, c.kind) << c.text;
    EXPECT_TRUE(same_bits(v.number.as_double(), c.value)) << c.text;
  }
  // 2^53 + 1 has no exact double, so only the integer member can show that no digit was lost on
  // the way.
  EXPECT_EQ(parse_ok("9007199254740993").number.u, 9007199254740993u);
}

// Decimals of every length and exponent give the correctly rounded double.
TEST(ReadNumber, MatchesCorrectRounding) {
  // The fixed seed gives the same texts on every run, so a failure can be reproduced.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // From 1 to 20 digits, enough to pass the 64-bit integer range and reach the Float path even
    // without a point or exponent.
    const int digits = 1 + static_cast<int>(rng() % 20);
    std::string text = (rng() % 2) ? "-" : "";
    std::string mantissa;
    for (int k = 0; k < digits; ++k) mantissa += static_cast<char>('0' + rng() % 10);
    // `point` is the index of the last integer digit, so at least one digit stands before the
    // point. With mantissa "0071" and point 2, the integer part "007" shrinks to "7" and the text
    // becomes "7.1".
    const std::size_t point = rng() % mantissa.size();
    std::string intpart = mantissa.substr(0, point + 1);
    while (intpart.size() > 1 && intpart[0] == '0') intpart.erase(0, 1);
    // Leading zeros had to go first, because the reader rejects a text such as "01"; one digit is
    // kept so that zero itself stays valid.
    text += intpart;
    // Appended piece by piece: g++ 12 misreports -Wrestrict on "." + std::string at -O3.
    if (point + 1 < mantissa.size()) text.append(1, '.').append(mantissa, point + 1);
    // The exponent runs from -30 to 30, which keeps the values far from overflow and underflow;
    // those limits are covered by the fixed cases.
    if (rng() % 2) text.append(1, 'e').append(std::to_string(static_cast<int>(rng() % 61) - 30));
    // `from_chars` serves as the independent reference. Texts without point or exponent also check
    // the conversion from the integer kinds to double.
    double want = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    const Value v = parse_ok(text);
    ASSERT_TRUE(same_bits(v.number.as_double(), want)) << text;
  }
}

// The list takes in the smallest subnormal, the largest finite double and the last double below
// 360, which would turn into 360 if the writer dropped digits.
TEST(ReadNumber, WrittenNumbersReadBack) {
  for (const double x : {0.1, 1.0 / 3.0, 123.456, 1e-6, 1.25e-6, 5e-324, 1e16, 1.7976931348623157e308,
                         -2.5e-7, 359.99999999999994}) {
    std::string s;
    append_number(s, x);
    EXPECT_TRUE(same_bits(parse_ok(s).number.as_double(), x)) << s;
  }
}

TEST(ReadText, Failures) {
  const std::pair<const char*, const char*> cases[] = {
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"{\n  \"a\": x}", "expected value at line 2 column 8"},
      {"{\"a\":1}\n\n  }", "trailing characters at line 3 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(parse_fail(text), message) << text;
}

TEST(ReadText, Strings) {
  EXPECT_EQ(parse_ok(R"("a\"\\\/\b\f\n\r\t")").string, "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(parse_ok(R"("\u00e9\u20AC")").string, "\xC3\xA9\xE2\x82\xAC");
  // A surrogate pair joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
  // as four UTF-8 bytes rather than two three-byte halves.
  EXPECT_EQ(parse_ok(R"("\ud83d\ude00")").string, "\xF0\x9F\x98\x80");
  EXPECT_EQ(parse_ok("\"\xF0\x9F\x98\x80 \xD0\x96\"").string, "\xF0\x9F\x98\x80 \xD0\x96");
  // The expected string is built by length, since a "\0" literal would convert to an empty string.
  EXPECT_EQ(parse_ok(R"("\u0000")").string, std::string(1, '\0'));
}

// 127 open brackets fit and the 128th is refused at its own column. The long run of "[" stops at
// the same place, so nesting in the input does not decide how deep the reader goes.
TEST(ReadText, DepthBudget) {
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  parse_ok(nested(127));
  EXPECT_EQ(parse_fail(nested(128)), "recursion limit exceeded at line 1 column 128");
  // The second brace stands where a key is due, so the key check fails before the depth budget
  // matters. The prefix of 20 characters is exactly that message without its position.
  EXPECT_EQ(parse_fail(std::string(100000, '{')).substr(0, 20), "key must be a string");
  EXPECT_EQ(parse_fail(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

// A buffered object keeps both "b" members instead of merging them; a repeated key is refused
// later, when a record is read from it. The white space around the object is accepted.
TEST(ReadText, ObjectsKeepOrderAndRepeats) {
  const Value v = parse_ok(R"( {"b":1,"a":[true,null,"x"],"b":{}} )");
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.members[0].key, "b");
  EXPECT_EQ(v.members[1].value.items.size(), 3u);
  EXPECT_EQ(v.members[2].value.kind, Value::Kind::Object);
}

// A record read the way the application reads its arguments: from a buffered value,
// unknown keys ignored, failures without position.
struct Input {
  std::string name;
  std::optional<std::int64_t> offset;
  // Index into SYSTEMS: 0 for "placidus", 1 for "koch".
  std::size_t system = 0;
};

// The order matters: a key's index selects its entry in PRESENCE and the case in
// `read_input_from`, and it is also the element order when the record is given as an array.
constexpr std::array<std::string_view, 3> KEYS = {"name", "offsetSeconds", "houseSystem"};
constexpr std::array<Presence, 3> PRESENCE = {Presence::Required, Presence::Optional,
                                              Presence::Required};
constexpr std::array<std::string_view, 2> SYSTEMS = {"placidus", "koch"};

// Templated on the reader so that one mapping runs over a buffered value (`ValueReader`, no
// positions) and directly over text (`TextReader`, with positions).
template <class Reader>
Status read_input_from(Reader& r, Input& in) {
  // The two descriptions end up in messages: the first when the value is neither object nor array,
  // the second when an array is too short.
  const RecordShape shape{"struct Input", "struct Input with 3 elements", KEYS, PRESENCE, false};
  return read_record(r, shape, [&](std::size_t field) -> Status {
    switch (field) {
      case 0: return read_text(r, in.name);
      case 1: {
        bool was_null = false;
        // Null has to be tried before the number, which would reject it. The early return covers
        // both a failure and a null taken, and the latter leaves `offset` empty with a successful
        // status.
        if (auto st = r.take_null(was_null); !st || was_null) return st;
        std::int64_t x = 0;
        // The field is 64 bits wide but the accepted range is that of 32 bits, so 3000000000 is an
        // invalid value while -3600 passes.
        if (auto st = read_signed(r, x, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), "i32");
            !st) {
          return st;
        }
        in.offset = x;
        return {};
      }
      default: return read_unit_variant(r, SYSTEMS, in.system);
    }
  });
}

// Failures come from two stages: `parse_value` reports syntax errors with positions, while the
// mapping over the finished Value reports errors without any.
std::expected<Input, Error> read_input(std::string_view text) {
  auto v = parse_value(text);
  if (!v) return std::unexpected(v.error());
  ValueReader r(*v);
  Input in;
  Status s = read_input_from(r, in);
  if (!s) return std::unexpected(s.error());
  return in;
}

// The first input has its keys out of order, an unknown key with a nested value, and a null
// offset. The second uses the array form and spells the variant as a one-key map whose value is
// null.
TEST(ValueRecord, Reads) {
  auto a = read_input(R"({"extra":[1,{"x":2}],"houseSystem":"koch","name":"A","offsetSeconds":null})");
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(a->name, "A");
  EXPECT_FALSE(a->offset);
  EXPECT_EQ(a->system, 1u);
  auto b = read_input(R"(["B",-3600,{"placidus":null}])");
  ASSERT_TRUE(b) << b.error().display();
  EXPECT_EQ(b->offset, -3600);
  EXPECT_EQ(b->system, 0u);
}

TEST(ValueRecord, Failures) {
  // Type and range failures are worded apart: 3600.5 is an invalid type for an integer field,
  // 3000000000 an invalid value. Variant names are case-sensitive, and a short array is worded
  // differently from an overlong one.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"houseSystem":"koch"})", "missing field `name`"},
      {R"({"name":"a","name":"b","houseSystem":"koch"})", "duplicate field `name`"},
      {R"(["a",1])", "invalid length 2, expected struct Input with 3 elements"},
      {R"(["a",1,"koch",4])", "invalid length 4, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct Input"},
      {R"({"name":"a","offsetSeconds":3600.5,"houseSystem":"koch"})",
       "invalid type: floating point `3600.5`, expected i32"},
      {R"({"name":"a","offsetSeconds":3000000000,"houseSystem":"koch"})",
       "invalid value: integer `3000000000`, expected i32"},
      {R"({"name":"a","houseSystem":"Placidus"})",
       "unknown variant `Placidus`, expected `placidus` or `koch`"},
      {R"({"name":"a","houseSystem":{"koch":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"name":"a","houseSystem":{}})", "invalid value: map, expected map with a single key"},
      {R"({"name":"a","houseSystem":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"name":null,"houseSystem":"koch"})", "invalid type: null, expected a string"},
  };
  for (const auto& [text, message] : cases) {
    auto r = read_input(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().display(), message) << text;
    // Lines count from 1, so 0 means that the error carries no position.
    EXPECT_EQ(r.error().line, 0u);
    EXPECT_FALSE(r.error().of_text());
  }
}

// A dot goes before a key only when something precedes it, and an index follows directly in
// brackets, so a path may also begin with an index.
TEST(Path, Text) {
  std::vector<PathSegment> p;
  EXPECT_EQ(path_text(p), "");
  p.push_back({"charts", 0, false});
  p.push_back({"", 0, true});
  p.push_back({"bodies", 0, false});
  p.push_back({"", 2, true});
  p.push_back({"lon", 0, false});
  EXPECT_EQ(path_text(p), "charts[0].bodies[2].lon");
  EXPECT_EQ(path_text({{"", 1, true}, {"", 0, true}}), "[1][0]");
}

// A failure before a member's value starts (no colon yet, or the text ends after the
// key) is the object's own; one inside the value is at the key.
TEST(Path, OfTheFailingValue) {
  struct Case {
    const char* text;
    const char* message;
    const char* path;
  };
  // Read as buffered values, then as a record with its list and map fields.
  const Case values[] = {
      {R"({"version" 1})", "expected `:` at line 1 column 12", ""},
      {R"({"version")", "EOF while parsing an object at line 1 column 10", ""},
      {R"({"a":[{"b":1},{"c" )", "EOF while parsing an object at line 1 column 19", "a[1]"},
      {R"({"a":[{"b":1},{"c":x}]})", "expected value at line 1 column 20", "a[1].c"},
      {R"({"a":{"b":[1,]}})", "trailing comma at line 1 column 14", "a.b"},
  };
  // In the third text the input ends after the key "c", so the path stops at the enclosing object,
  // a[1]; with a colon and a bad value it becomes a[1].c. The trailing comma belongs to the array
  // a.b, as no second element has begun.
  for (const auto& c : values) {
    auto v = parse_value(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().display(), c.message) << c.text;
    EXPECT_EQ(path_text(v.error().path), c.path) << c.text;
  }
  const auto read = [](std::string_view text) {
    return read_text_document<Input>(text, [](TextReader& r, Input& in) {
      return read_input_from(r, in);
    });
  };
  // Here the mapping runs on the text itself, so its errors have positions too. The value of the
  // unknown key "extra" is still checked for syntax and named in the path. A missing field is
  // noticed at the closing brace and belongs to the record, hence the empty path.
  const Case records[] = {
      {R"({"name" "a"})", "expected `:` at line 1 column 9", ""},
      {R"({"name")", "EOF while parsing an object at line 1 column 7", ""},
      {R"({"extra" [1]})", "expected `:` at line 1 column 10", ""},
      {R"({"extra":[1 2]})", "expected `,` or `]` at line 1 column 13", "extra"},
      {R"({"name":"a","houseSystem":{"koch" null}})", "expected `:` at line 1 column 35",
       "houseSystem"},
      {R"({"name":5})", "invalid type: integer `5`, expected a string at line 1 column 9", "name"},
      {R"({"name":"a"})", "missing field `houseSystem` at line 1 column 12", ""},
  };
  for (const auto& c : records) {
    auto in = read(c.text);
    ASSERT_FALSE(in) << c.text;
    EXPECT_EQ(in.error().display(), c.message) << c.text;
    EXPECT_EQ(path_text(in.error().path), c.path) << c.text;
  }
}

// A free-form map: the same rule for its entries.
TEST(Path, OfAMapEntry) {
  const auto read = [](std::string_view text) {
    return read_text_document<int>(text, [](TextReader& r, int& count) {
      // The callback must consume the entry's value; its status becomes the result of the map, so
      // the string under "sq" fails in `read_double` with that key in the path.
      return read_map(r, "a map", [&](const std::string&) -> Status {
        ++count;
        double x = 0;
        return read_double(r, x);
      });
    });
  };
  // In the second text "tri" was read completely and has left the path, and "sq" has not entered
  // it yet, so the path is empty.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tri" 5})", ""},
      {R"({"tri":5,"sq")", ""},
      {R"({"tri":5,"sq":"x"})", "sq"},
  };
  for (const auto& [text, path] : cases) {
    auto r = read(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(path_text(r.error().path), path) << text;
  }
}

}  // namespace
}  // namespace tellavor::platform::json
