// render_chart_document end to end: reading failures (message, path, category), the
// conversion's own faults and the builder's diagnostics with their paths, the theme
// override, and the engine's own documents, which must always render.
#include "adapters/json/document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "astronomy/natal/document.hpp"
#include "astronomy/natal/natal.hpp"
#include "astronomy/positions/testing/bundled_ephemeris.hpp"

namespace tellavor::document {
namespace {

// A document around one wheel's JSON.
std::string doc1(const std::string& wheel, const std::string& rest = "") {
  // Both parts are pasted in as raw text, so they may be malformed on purpose. `rest` lands after
  // the charts array and must bring its own leading comma, as in ,"aspects":[...].
  return R"({"version":1,"charts":[)" + wheel + "]" + rest + "}";
}
const std::string SUN_PLACEMENT = R"({"body":"Sun","lon":10})";
// A document around one wheel holding these placements.
std::string bodies(const std::string& placements) {
  // The text goes between the brackets unchanged, so a case can add a trailing comma or leave one
  // out between two placements.
  return doc1(R"({"bodies":[)" + placements + "]}");
}
// `extra` follows the bodies member and needs a leading comma. The Sun and the Moon are both
// placed, so that aspect lines between them can be written in `rest`.
std::string wheel_with(const std::string& extra) {
  return R"({"bodies":[{"body":"Sun","lon":10},{"body":"Moon","lon":100}])" + extra + "}";
}

// One input that must fail with one error. Line and column are usually left out by giving only the
// start of the message; `exact` comes last with a default, so the rows that need the full text add
// a single true.
struct Case {
  const char* name;
  std::string input;
  std::string message;  // expected message; a prefix unless `exact`
  // An empty string means the root of the document, while nullopt means that no path is reported,
  // as for characters after the document. The comparison in check() keeps the two apart.
  std::optional<std::string> path;
  std::string category;
  bool exact = false;
};

// Runs one row. ASSERT returns from this function only, so after a failing row the caller's loop
// goes on with the next, and the traces name the row and its input.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  SCOPED_TRACE(c.input);
  auto r = render_chart_document(c.input, std::nullopt);
  ASSERT_FALSE(r.has_value());
  // Reading and the adapter's own checks stop at the first fault, so the list must hold one entry.
  // Builder diagnostics can be several and are compared by check_diagnostics.
  ASSERT_EQ(r.error().size(), 1u) << r.error()[0].message << " / " << r.error()[1].message;
  const DocumentError& e = r.error()[0];
  if (c.exact) {
    EXPECT_EQ(e.message, c.message);
  } else {
    EXPECT_TRUE(e.message.starts_with(c.message)) << e.message;
  }
  EXPECT_EQ(e.path, c.path);
  EXPECT_EQ(e.category, c.category);
}

// These four texts are compared as prefixes. They report a value that fits none of its allowed
// forms, and the path is that of the whole value: {"sign":"Leo"} without a degree is reported at
// charts[0].bodies[0].lon, not at a member inside it.
const char* const POSITION_TEXT = "data did not match any variant of untagged enum Position";
const char* const KINDS_TEXT = "data did not match any variant of untagged enum Kinds";
const char* const KIND_TEXT = "data did not match any variant of untagged enum Kind";
const char* const ORIENT_TEXT = "data did not match any variant of untagged enum Orientation";

// Malformed text, with the path of the value that was being read when it broke off. Most rows have
// the category "json"; a few show "schema" beside it, for text that is sound up to a value of the
// wrong type, such as a document that is just 5.
TEST(RenderChartDocument, TextFailures) {
  const Case cases[] = {
      {"empty", "", "EOF while parsing a value at line 1 column 0", "", "json", true},
      {"blank", " \t\r\n ", "EOF while parsing a value at line 2 column 1", "", "json", true},
      {"trailing x", R"({"version":1,"charts":[]}x)", "trailing characters at line 1 column 26",
       std::nullopt, "json", true},
      {"form feed after", "{\"version\":1,\"charts\":[]}\f", "trailing characters", std::nullopt,
       "json"},
      {"not a value", "x", "expected value at line 1 column 1", "", "json", true},
      {"number root", "5", "invalid type: integer `5`, expected struct Document at line 1 column 1",
       "", "schema", true},
      {"string root", R"("a")", "invalid type: string \"a\", expected struct Document", "",
       "schema"},
      {"comment", "{/*x*/}", "key must be a string", "", "json"},
      {"trailing comma in object", R"({"version":1,})", "trailing comma", "", "json"},
      {"missing comma in object", R"({"version":1 "charts":[]})", "expected `,` or `}`", "",
       "json"},
      // Before its colon a member's value has not started: the object's path.
      {"missing colon", R"({"version" 1})", "expected `:` at line 1 column 12", "", "json", true},
      {"eof after key", R"({"version":1,"charts":[{"bodies":[{"body":"Sun","lon":1},{"body")",
       "EOF while parsing an object", "charts[0].bodies[1]", "json"},
      {"eof in object", R"({"version":1)", "EOF while parsing an object at line 1 column 12", "",
       "json", true},
      // Seeking a list's next element is the list's own reading: its path, not [k].
      {"eof in list", R"({"version":1,"charts":[)", "EOF while parsing a list", "charts",
       "json"},
      {"eof after comma in list", R"({"version":1,"charts":[{"bodies":[]},)",
       "EOF while parsing a value", "charts", "json"},
      {"trailing comma in list", bodies(SUN_PLACEMENT + ","), "trailing comma", "charts[0].bodies", "json"},
      {"missing comma in list", bodies(SUN_PLACEMENT + " " + SUN_PLACEMENT), "expected `,` or `]`",
       "charts[0].bodies", "json"},
      {"eof in root array", "[", "EOF while parsing a list at line 1 column 1", "", "json", true},
      {"trailing comma in record array", "[1,null,]", "trailing comma", "", "json"},
      {"missing comma in record array", "[1,null [],[]]", "expected `,` or `]`", "", "json"},
      {"trailing comma inside a position", bodies(R"({"body":"Sun","lon":[1,]})"),
       "trailing comma", "charts[0].bodies[0].lon", "json"},
      {"trailing comma inside kinds",
       R"({"version":1,"settings":{"kinds":["tri",]},"charts":[]})", "trailing comma",
       "settings.kinds", "json"},
      {"element fails at its index", bodies(SUN_PLACEMENT + ",5"),
       "invalid type: integer `5`, expected struct Placement", "charts[0].bodies[1]", "schema"},
      {"NaN", R"({"version":NaN})", "expected value", "version", "json"},
      {"bad escape", R"({"vers\qion":1})", "invalid escape", "", "json"},
      {"lone trailing surrogate", bodies(R"({"body":"\udc00","lon":1})"),
       "lone leading surrogate in hex escape", "charts[0].bodies[0].body", "json"},
      {"leading surrogate alone", bodies(R"({"body":"\ud800x","lon":1})"),
       "unexpected end of hex escape", "charts[0].bodies[0].body", "json"},
      {"control character", bodies("{\"body\":\"a\x01\",\"lon\":1}"),
       "control character (\\u0000-\\u001F) found while parsing a string", "charts[0].bodies[0].body",
       "json"},
      {"invalid utf-8", bodies("{\"body\":\"a\xff\",\"lon\":1}"), "invalid unicode code point",
       "charts[0].bodies[0].body", "json"},
      {"eof in string", R"({"version":1,"charts":[{"bodies":[{"body":"Su)",
       "EOF while parsing a string", "charts[0].bodies[0].body", "json"},
      {"eof in key", R"({"version":1,"charts":[{"bod)", "EOF while parsing a string", "charts[0]",
       "json"},
      {"leading zero", R"({"version":01})", "invalid number", "version", "json"},
      {"bare minus", R"({"version":-})", "invalid number", "version", "json"},
      {"point without digits", doc1(R"({"bodies":[{"body":"Sun","lon":1.}]})"), "invalid number",
       "charts[0].bodies[0].lon", "json"},
      {"too large", bodies(R"({"body":"Sun","lon":1e400})"), "number out of range",
       "charts[0].bodies[0].lon", "json"},
      {"bad literal", R"({"version":1,"settings":nul})", "expected ident", "settings", "json"},
  };
  for (const auto& c : cases) check(c);
}

// Well-formed JSON of the wrong shape, refused while it is read and before the conversion starts.
// Except for the two array rows with surplus text, the category is "schema".
TEST(RenderChartDocument, ShapeFailures) {
  // Paths differ by the kind of fault. A missing or unknown field is reported at its own path, a
  // duplicate at the object that holds it. Array forms give an index: a bad kind in
  // ["Sun",90.5,"Moon"] is at lines[0][1], while the object form gives lines[0].kind. Number types
  // are strict: 4294967296 is one more than a u32 holds, 18446744073709551616 no longer fits in 64
  // bits and is read as floating point, as is -0, and 600.0 or 1E2 is refused for the canvas
  // although its value is whole.
  const Case cases[] = {
      {"no version", R"({"charts":[]})", "missing field `version`", "version", "schema"},
      {"no charts", R"({"version":1})", "missing field `charts` at line 1 column 13", "charts",
       "schema", true},
      {"unknown before end", R"({"charts":[],"x":1})",
       "unknown field `x`, expected one of `version`, `settings`, `charts`, `aspects` at line 1 "
       "column 16",
       "x", "schema", true},
      {"version float", R"({"version":1.0,"charts":[]})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 14", "version", "schema",
       true},
      {"version negative", R"({"version":-1,"charts":[]})",
       "invalid value: integer `-1`, expected u32", "version", "schema"},
      {"version too large", R"({"version":4294967296,"charts":[]})",
       "invalid value: integer `4294967296`, expected u32", "version", "schema"},
      {"version -0", R"({"version":-0,"charts":[]})",
       "invalid type: floating point `-0.0`, expected u32", "version", "schema"},
      {"version beyond u64", R"({"version":18446744073709551616,"charts":[]})",
       "invalid type: floating point `1.8446744073709552e19`, expected u32", "version", "schema"},
      {"version string", R"({"version":"1","charts":[]})",
       "invalid type: string \"1\", expected u32", "version", "schema"},
      {"canvas float", R"({"version":1,"settings":{"canvas":600.0},"charts":[]})",
       "invalid type: floating point `600.0`, expected u64", "settings.canvas", "schema"},
      {"canvas exponent", R"({"version":1,"settings":{"canvas":1E2},"charts":[]})",
       "invalid type: floating point `100.0`, expected u64", "settings.canvas", "schema"},
      {"array short", "[1]", "invalid length 1, expected struct Document with 4 elements", "",
       "schema"},
      {"array long", "[1,null,[],[],5]", "trailing characters at line 1 column 15", "", "json",
       true},
      {"array trailing comma", "[1,null,[],[],]", "trailing comma", "", "json"},
      {"settings array short", "[1,[],[]]",
       "invalid length 0, expected struct Settings with 7 elements", "[1]", "schema"},
      {"placement short", doc1(R"({"bodies":[["Sun"]]})"),
       "invalid length 1, expected struct Placement with 3 elements", "charts[0].bodies[0]",
       "schema"},
      {"retrograde null", doc1(R"({"bodies":[{"body":"Sun","lon":1,"retrograde":null}]})"),
       "invalid type: null, expected a boolean", "charts[0].bodies[0].retrograde", "schema"},
      {"no bodies", doc1("{}"), "missing field `bodies`", "charts[0].bodies", "schema"},
      {"unknown key in wheel", doc1(R"({"foo":1,"bodies":[]})"), "unknown field `foo`",
       "charts[0].foo", "schema"},
      {"wheel not a record", doc1("5"), "invalid type: integer `5`, expected struct Wheel",
       "charts[0]", "schema"},
      {"line without kind", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"lines":[{"from":"Sun","to":"Moon"}]}])"),
       "missing field `kind`", "aspects[0].lines[0].kind", "schema"},
      {"line kind fraction", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"lines":[["Sun",90.5,"Moon"]]}])"),
       KIND_TEXT, "aspects[0].lines[0][1]", "schema"},
      {"line kind too large", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"lines":[{"from":"Sun","kind":70000,"to":"Moon"}]}])"),
       KIND_TEXT, "aspects[0].lines[0].kind", "schema"},
      {"lon string", doc1(R"({"bodies":[{"body":"Sun","lon":"120"}]})"), POSITION_TEXT,
       "charts[0].bodies[0].lon", "schema"},
      {"lon null", doc1(R"({"bodies":[{"body":"Sun","lon":null}]})"), POSITION_TEXT,
       "charts[0].bodies[0].lon", "schema"},
      {"lon array", doc1(R"({"bodies":[{"body":"Sun","lon":[5,3]}]})"), POSITION_TEXT,
       "charts[0].bodies[0].lon", "schema"},
      {"sign without deg", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo"}}]})"),
       POSITION_TEXT, "charts[0].bodies[0].lon", "schema"},
      {"min null", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":12,"min":null}}]})"),
       POSITION_TEXT, "charts[0].bodies[0].lon", "schema"},
      {"sign unknown key", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":12,"x":1}}]})"),
       POSITION_TEXT, "charts[0].bodies[0].lon", "schema"},
      {"sign twice", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":12,"sign":"Leo"}}]})"),
       POSITION_TEXT, "charts[0].bodies[0].lon", "schema"},
      {"cusp null", doc1(wheel_with(R"(,"houses":[1,2,null,4,5,6])")), POSITION_TEXT,
       "charts[0].houses[2]", "schema"},
      {"kinds with float", R"({"version":1,"settings":{"kinds":["tri",90.0]},"charts":[]})",
       KINDS_TEXT, "settings.kinds", "schema"},
      {"orient extra key", R"({"version":1,"settings":{"orient":{"asc":"B","x":1}},"charts":[]})",
       ORIENT_TEXT, "settings.orient", "schema"},
      {"orient empty", R"({"version":1,"settings":{"orient":{}},"charts":[]})", ORIENT_TEXT,
       "settings.orient", "schema"},
      {"orient number", R"({"version":1,"settings":{"orient":5},"charts":[]})", ORIENT_TEXT,
       "settings.orient", "schema"},
      {"orb null", R"({"version":1,"settings":{"orbs":{"tri":null}},"charts":[]})",
       "invalid type: null, expected f64", "settings.orbs.tri", "schema"},
      {"orbs list", R"({"version":1,"settings":{"orbs":[]},"charts":[]})",
       "invalid type: sequence, expected a map", "settings.orbs", "schema"},
      {"settings twice", R"({"settings":null,"settings":{},"version":1,"charts":[]})",
       "duplicate field `settings`", "", "schema"},
      {"display houses twice",
       R"({"version":1,"settings":{"display":{"houses":null,"houses":true}},"charts":[]})",
       "duplicate field `houses`", "settings.display", "schema"},
      {"aspects null", R"({"version":1,"charts":[],"aspects":null})",
       "invalid type: null, expected a sequence", "aspects", "schema"},
      {"capital key", R"({"Version":1,"charts":[]})", "unknown field `Version`", "Version",
       "schema"},
      {"title number", R"({"version":1,"settings":{"title":5},"charts":[]})",
       "invalid type: integer `5`, expected a string", "settings.title", "schema"},
      {"layer charts element", doc1(wheel_with(""), R"(,"aspects":[{"charts":[1]}])"),
       "invalid type: integer `1`, expected a string", "aspects[0].charts[0]", "schema"},
      {"two-key list", doc1(R"({"bodies":[{"body":"Sun","lon":1,"x":0}]})"),
       "unknown field `x`, expected one of `body`, `lon`, `retrograde`",
       "charts[0].bodies[0].x", "schema"},
      {"target key list", R"({"version":1,"settings":{"orient":{"asc":5}},"charts":[]})",
       ORIENT_TEXT, "settings.orient", "schema"},
  };
  // Each row is independent, since render_chart_document keeps no state between calls.
  for (const auto& c : cases) check(c);
}

// 127 nested levels in all pass the depth budget; the 128th fails.
TEST(RenderChartDocument, DepthBudget) {
  // document, charts, wheel, bodies, placement: 5 levels; the rest inside `lon`.
  const auto nested = [](int levels) {
    // Opens and closes the same number of arrays, so the text stays balanced and the depth is the
    // only thing that varies between the two calls below.
    std::string lon;
    for (int k = 0; k < levels; ++k) lon += '[';
    for (int k = 0; k < levels; ++k) lon += ']';
    return doc1(R"({"bodies":[{"body":"Sun","lon":)" + lon + "}]}");
  };
  {
    // 5 outer levels and 122 arrays make 127. The depth is accepted, so the failure is about the
    // shape: nested arrays are not a position.
    auto r = render_chart_document(nested(122), std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error()[0].message.starts_with(POSITION_TEXT)) << r.error()[0].message;
  }
  {
    // One array more makes 128 levels, and now the depth is refused, as a fault of the text and
    // not of the shape.
    auto r = render_chart_document(nested(123), std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error()[0].message.starts_with("recursion limit exceeded")) << r.error()[0].message;
    EXPECT_EQ(r.error()[0].category, "json");
  }
  // Far deeper than the budget: still one failure and no stack exhaustion.
  auto r = render_chart_document(
      doc1(R"({"bodies":[{"body":"Sun","lon":)" + std::string(200000, '[')), std::nullopt);
  ASSERT_FALSE(r);
  // The 200000 arrays are not closed either, yet the message is about depth: reading stops at the
  // limit and does not get to the end of the input.
  EXPECT_TRUE(r.error()[0].message.starts_with("recursion limit exceeded"));
  auto root = render_chart_document(std::string(200000, '['), std::nullopt);
  ASSERT_FALSE(root);
  // At the root the first bracket opens the document in its array form, whose first element is the
  // version. The second bracket is therefore a sequence where a u32 is expected, and reading fails
  // at once, long before the depth limit.
  EXPECT_TRUE(root.error()[0].message.starts_with("invalid type: sequence, expected u32"));
}

// Documents that read without a fault and are refused by the conversion's own checks. Messages are
// compared in full, since at this stage they carry no line or column.
TEST(RenderChartDocument, ConversionFaults) {
  const std::string two = R"({"bodies":[]})";
  // Several rows fix the order of checks. Version 2 wins over an unknown body, and the body's name
  // wins over its longitude of 400. For {"deg":1.5,"sec":5} the degree's fraction is reported, not
  // the missing minutes. Ranges are half open: longitude 360 and degree 30 are both refused.
  // Unlike shape faults in a position, these paths go inside it, down to lon.sign, lon.deg or
  // lon.sec. A kind of 400 gets this far and is unknown, whereas 70000 already fails in reading.
  const Case cases[] = {
      {"version 2 only", R"({"version":2,"charts":[{"bodies":[{"body":"Sol","lon":400}]}]})",
       "expected schema version 1", "version", "schema", true},
      {"orient Asc", R"({"version":1,"settings":{"orient":"Asc"},"charts":[]})",
       "expected aries or asc", "settings.orient", "schema", true},
      {"ALL orb", R"({"version":1,"settings":{"orbs":{"ALL":5}},"charts":[]})", "unknown orb kind",
       "settings.orbs.ALL", "schema", true},
      {"seven cusps", doc1(wheel_with(R"(,"houses":[1,2,3,4,5,6,7])")), "expected 6 or 12 cusps",
       "charts[0].houses", "schema", true},
      {"unknown body first", doc1(R"({"bodies":[{"body":"Sol","lon":400}]})"), "unknown body",
       "charts[0].bodies[0].body", "schema", true},
      {"three ids", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A","B","C"]}])"),
       "expected one or two IDs", "aspects[0].charts", "schema", true},
      {"kind 45", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"lines":[["Sun",45,"Moon"]]}])"),
       "unknown aspect kind", "aspects[0].lines[0].kind", "schema", true},
      {"kind 400", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"lines":[["Sun",400,"Moon"]]}])"),
       "unknown aspect kind", "aspects[0].lines[0].kind", "schema", true},
      {"kinds xyz", R"({"version":1,"settings":{"kinds":["sqr","xyz"]},"charts":[]})",
       "unknown aspect kind", "settings.kinds[1]", "schema", true},
      {"kinds word", R"({"version":1,"settings":{"kinds":"Major"},"charts":[]})",
       "expected major or all", "settings.kinds", "schema", true},
      {"label control", doc1(wheel_with(R"(,"label":"a\u0001")")),
       "character forbidden in XML 1.0", "charts[0].label", "schema", true},
      {"title FFFE", doc1(wheel_with(R"(,"title":"a\uFFFE")")), "character forbidden in XML 1.0",
       "charts[0].title", "schema", true},
      {"node", doc1(wheel_with(R"(,"node":"True")")), "expected true or mean", "charts[0].node",
       "schema", true},
      {"lilith", doc1(wheel_with(R"(,"lilith":"true")")), "expected osculating or mean",
       "charts[0].lilith", "schema", true},
      {"mode", doc1(wheel_with(""), R"(,"aspects":[{"charts":["A"],"mode":"Auto"}])"),
       "expected manual, auto or off", "aspects[0].mode", "schema", true},
      {"lon 360", doc1(R"({"bodies":[{"body":"Sun","lon":360}]})"),
       "expected longitude in [0, 360)", "charts[0].bodies[0].lon", "schema", true},
      {"lon negative", doc1(R"({"bodies":[{"body":"Sun","lon":-0.5}]})"),
       "expected longitude in [0, 360)", "charts[0].bodies[0].lon", "schema", true},
      {"Ophiuchus", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Ophiuchus","deg":1}}]})"),
       "unknown sign", "charts[0].bodies[0].lon.sign", "schema", true},
      {"deg 30", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":30}}]})"),
       "degree must be in [0, 30)", "charts[0].bodies[0].lon.deg", "schema", true},
      {"fraction not last", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":1.5,"min":10}}]})"),
       "only the last component may have a fraction", "charts[0].bodies[0].lon.deg", "schema",
       true},
      {"seconds without minutes", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":1,"sec":5}}]})"),
       "seconds require minutes", "charts[0].bodies[0].lon.sec", "schema", true},
      // The degree check comes before "seconds require minutes".
      {"degree before seconds", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":1.5,"sec":5}}]})"),
       "only the last component may have a fraction", "charts[0].bodies[0].lon.deg", "schema",
       true},
      {"deg negative", doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":-1}}]})"),
       "invalid decimal for degree", "charts[0].bodies[0].lon.deg", "schema", true},
      {"asc out of range", doc1(wheel_with(R"(,"asc":400)")), "expected longitude in [0, 360)",
       "charts[0].asc", "schema", true},
      // A fault in the second chart drops the first chart's builder diagnostics.
      {"fault drops diagnostics",
       R"({"version":1,"charts":[{"id":"settings","bodies":[]},{"id":"B","bodies":[{"body":"X","lon":1}]}]})",
       "unknown body", "charts[1].bodies[0].body", "schema", true},
  };
  for (const auto& c : cases) check(c);
  (void)two;
}

// Expected message and path of one builder diagnostic. There is no category, because
// check_diagnostics expects "render" for all of them.
struct Diagnostic {
  std::string message;
  std::optional<std::string> path;
};

// Compares the whole list in order, with full messages. The size is asserted first because the
// loop indexes the result by the expected entries.
void check_diagnostics(const std::string& input, const std::vector<Diagnostic>& want) {
  SCOPED_TRACE(input);
  auto r = render_chart_document(input, std::nullopt);
  ASSERT_FALSE(r.has_value());
  ASSERT_EQ(r.error().size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(r.error()[k].message, want[k].message);
    EXPECT_EQ(r.error()[k].path, want[k].path);
    EXPECT_EQ(r.error()[k].category, "render");
  }
}

// Faults recorded by the builder and returned together by build_chart, mapped back to JSON paths
// by way of the path table. Each input has to pass reading and the conversion's own checks, or
// those would report first.
TEST(RenderChartDocument, BuilderDiagnostics) {
  // No wheel was declared, so there is no row of its own to point at; "charts" comes from the
  // table's first row.
  check_diagnostics(R"({"version":1,"charts":[]})", {{"at least one wheel is required", "charts"}});
  // "tri" and "120" name the same kind. Orbs are declared in key order, and "120" sorts before
  // "tri", so "tri" is the duplicate although it is written first in the document.
  check_diagnostics(
      R"({"version":1,"settings":{"orbs":{"tri":5,"120":6}},"charts":[{"bodies":[]}]})",
      {{"duplicate orb for Trine (first declared at settings.orbs.120)", "settings.orbs.tri"}});
  // The limits are 0 and 15, both allowed. The number passes the reader and the conversion, and
  // the builder refuses it.
  check_diagnostics(R"({"version":1,"settings":{"orbs":{"all":20}},"charts":[{"bodies":[]}]})",
                    {{"orb must be between 0 and 15 degrees inclusive", "settings.orbs.all"}});
  // The first wheel has no ID and takes the default A. The second is called "a", which counts as
  // the same ID, and the message shows it in capitals.
  check_diagnostics(R"({"version":1,"charts":[{"bodies":[]},{"id":"a","bodies":[]}]})",
                    {{"duplicate chart 'A' (first declared at charts[0].id)", "charts[1].id"}});
  // Five wheels without IDs give two diagnostics: one for the number of wheels, at the list, and
  // one for the fifth wheel, which has no default ID because there are only four. This also fixes
  // their order.
  check_diagnostics(
      R"({"version":1,"charts":[{"bodies":[]},{"bodies":[]},{"bodies":[]},{"bodies":[]},{"bodies":[]}]})",
      {{"at most four wheels are allowed", "charts"},
       {"multiple wheels require explicit names", "charts[4]"}});
  // "Sun" and "sun" are the same body. The path names the second placement and the message the
  // first, neither with a suffix, since the whole placement is repeated.
  check_diagnostics(
      doc1(R"({"bodies":[{"body":"Sun","lon":1},{"body":"sun","lon":2}]})"),
      {{"chart 'A': duplicate placement for Sun (first declared at charts[0].bodies[0])",
        "charts[0].bodies[1]"}});
  // The wheel has the default ID A, so the first ID is found. Only the second is unknown, and its
  // index appears in the path.
  check_diagnostics(doc1(wheel_with(""), R"(,"aspects":[{"charts":["A","Q"]}])"),
                    {{"unknown chart 'Q'", "aspects[0].charts[1]"}});
  // An empty list is of the right shape, and the conversion passes it on; the demand for at least
  // one kind is the builder's.
  check_diagnostics(R"({"version":1,"settings":{"kinds":[]},"charts":[{"bodies":[]}]})",
                    {{"at least one aspect kind is required", "settings.kinds"}});
  // An unknown theme in the document is a builder diagnostic with a path, in contrast to an
  // unknown theme from the caller, which has none.
  check_diagnostics(R"({"version":1,"settings":{"theme":"nope"},"charts":[{"bodies":[]}]})",
                    {{"unknown theme 'nope'", "settings.theme"}});
  // Zero is a valid u64 for the reader, so the demand for a positive size is met only in the
  // builder.
  check_diagnostics(R"({"version":1,"settings":{"canvas":0},"charts":[{"bodies":[]}]})",
                    {{"canvas must be a positive integer", "settings.canvas"}});
  // 120 is the angle of the trine, so it repeats "tri". Both places lie in one declaration with
  // one row, and the index alone tells them apart, in the path and in the message.
  check_diagnostics(R"({"version":1,"settings":{"kinds":["tri",120]},"charts":[{"bodies":[]}]})",
                    {{"duplicate aspect kind Trine (first declared at settings.kinds[0])",
                      "settings.kinds[1]"}});
}

// The caller's theme replaces the document's theme, which is absent here, so the plain rendering
// uses the default.
TEST(RenderChartDocument, ThemeOverride) {
  const std::string doc = doc1(wheel_with(""));
  auto plain = render_chart_document(doc, std::nullopt);
  ASSERT_TRUE(plain.has_value()) << plain.error()[0].message;
  auto iris = render_chart_document(doc, std::string_view("IRIS"));
  ASSERT_TRUE(iris.has_value()) << iris.error()[0].message;
  // The drawings must differ, or the override would have had no visible effect; the next
  // comparison shows that the case of the name makes no difference.
  EXPECT_NE(*plain, *iris);
  EXPECT_EQ(*iris, *render_chart_document(doc, std::string_view("iris")));

  auto bad = render_chart_document(doc, std::string_view("nope"));
  ASSERT_FALSE(bad.has_value());
  ASSERT_EQ(bad.error().size(), 1u);
  // The name came from the caller and not from the document, so there is no JSON path to report.
  EXPECT_EQ(bad.error()[0].path, std::nullopt);
  EXPECT_EQ(bad.error()[0].category, "render");

  // The document's own unknown theme fails in the conversion, whatever the caller says.
  auto own = render_chart_document(
      R"({"version":1,"settings":{"theme":"nope"},"charts":[{"bodies":[]}]})",
      std::string_view("iris"));
  ASSERT_FALSE(own.has_value());
  // The conversion looks at the document before the caller's theme is applied, so a valid "iris"
  // from the caller does not hide the bad name inside it.
  EXPECT_EQ(own.error()[0].path, "settings.theme");
}

// Less usual forms that must keep working, the counterpart of the failure tables above: each
// document has to produce a drawing.
TEST(RenderChartDocument, AcceptedForms) {
  const std::string accepted[] = {
      " \t\n\r" + doc1(wheel_with("")) + " \t\n\r",
      R"({"\u0076ersion":1,"charts":[{"bodies":[["Sun",10.5],["Moon",{"sign":"leo","deg":12}]]}]})",
      R"([1,null,[{"bodies":[{"body":"Sun","lon":1}]}]])",
      R"([1,[null,null,null,null,null,null,null],[[null,null,null,null,null,null,null,null,null,null,null,null,[]]],[]])",
      R"({"version":1,"settings":{"orbs":{"all":8,"all":9},"kinds":["tri",90]},"charts":[{"bodies":[]}]})",
      R"({"version":1,"settings":{"orient":{"asc":"B"}},"charts":[{"id":"B","asc":10,"bodies":[]}]})",
      R"({"version":1,"charts":[{"asc":null,"bodies":[]}],"aspects":[[["A"],null,null,null]]})",
      doc1(wheel_with(R"(,"houses":[0,30,60,90,120,150])")),
      // A fractional degree is allowed when neither minutes nor seconds are given.
      doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":12.5}}]})"),
      doc1(R"({"bodies":[{"body":"Sun","lon":{"sign":"Leo","deg":1,"min":30.25}}]})"),
  };
  for (const auto& doc : accepted) {
    auto r = render_chart_document(doc, std::nullopt);
    // EXPECT lets the remaining forms run after a failure, and the message shows the document with
    // its first fault.
    EXPECT_TRUE(r.has_value()) << doc << "\n" << (r ? "" : r.error()[0].message);
  }
}

// Each wheel's text and keyword properties reach the drawing as their own kind: ref,
// house system, node and Lilith in the description, the label in the legend.
TEST(RenderChartDocument, WheelPropertiesReachTheDrawing) {
  // A pair of words, one for each of the two keyword properties.
  struct Keywords {
    const char* node;
    const char* lilith;
  };
  // Between them the two passes use both words of each property, so a mapping stuck on one value,
  // or the two properties swapped in the table, would show in one of the passes.
  for (const Keywords k : {Keywords{"true", "osculating"}, Keywords{"mean", "mean"}}) {
    SCOPED_TRACE(k.node);
    // The second wheel has a label but no ref, house system, node or Lilith. Two labels are needed
    // to see that each wheel's text reaches the legend.
    const std::string doc =
        std::string(R"({"version":1,"charts":[{"label":"Natal","ref":"R1","house_system":"koch","node":")") +
        k.node + R"(","lilith":")" + k.lilith + R"(","bodies":[]},{"label":"Transit","bodies":[]}]})";
    auto r = render_chart_document(doc, std::nullopt);
    ASSERT_TRUE(r.has_value()) << r.error()[0].message;
    // Includes the closing tag, so the description must end after the first wheel's properties:
    // the second wheel, which has none of them, adds nothing.
    const std::string desc = std::string("<desc>Ring 1: ref R1, house-system koch, node ") + k.node +
                             ", lilith " + k.lilith + "</desc>";
    EXPECT_NE(r->find(desc), std::string::npos) << *r;
    EXPECT_NE(r->find(">Natal</text>"), std::string::npos);
    EXPECT_NE(r->find(">Transit</text>"), std::string::npos);
  }
}

// Every chart the engine can write renders, with and without houses and texts.
TEST(RenderChartDocument, EngineDocumentsRender) {
  astronomy::NatalChart chart;
  for (std::size_t k = 0; k < chart.bodies.size(); ++k) {
    chart.bodies[k].body = static_cast<astronomy::Body>(k);
    // Spreads the bodies around the circle with long fractions. Body 1 stands at 100.373456789;
    // body 5 would be at 432.867283945 and wraps to 72.867283945, which keeps the longitudes
    // inside [0, 360).
    chart.bodies[k].lon = std::fmod(17.25 + 83.123456789 * static_cast<double>(k), 360.0);
    chart.bodies[k].retrograde = k % 3 == 0;
  }
  // The chart is shared by both passes and its houses, once set, stay. The pass without houses
  // therefore has to come first.
  for (const bool with_houses : {false, true}) {
    if (with_houses) {
      astronomy::Houses h;
      // The added k % 2 makes the houses alternately 31 and 29 degrees wide: 123.4, 154.4, 183.4.
      // Cusps k and k + 6 get the same addition, so they remain opposite, and cusp 10 wraps from
      // 394.4 to 34.4.
      for (std::size_t k = 0; k < 12; ++k) h.cusps[k] = std::fmod(123.4 + 30.0 * k + (k % 2), 360.0);
      // The angles are copied from cusps 1 and 10, so that they coincide with them exactly, as the
      // axes do with these cusps in the engine's charts.
      h.asc = h.cusps[0];
      h.mc = h.cusps[9];
      chart.houses = h;
    }
    // Three pairs of title and label: absent, with characters that need escaping in JSON and in
    // SVG, and present but empty.
    for (const auto& [title, label] :
         std::vector<std::pair<std::optional<std::string_view>, std::optional<std::string_view>>>{
             {std::nullopt, std::nullopt}, {"Anna \"A\" <&>", "Moscow, 1990-01-01 12:00 (+03:00)"},
             {"", ""}}) {
      // The engine's writer and this reader must agree on the format; a field written by one and
      // unknown to the other would fail here.
      auto text = astronomy::chart_document_json(chart, title, label);
      ASSERT_TRUE(text.has_value());
      auto r = render_chart_document(*text, std::nullopt);
      EXPECT_TRUE(r.has_value()) << *text << "\n" << (r ? "" : r.error()[0].message);
    }
  }
}

// Real charts from the bundled ephemeris across its range, with Placidus and Koch houses,
// without a site, and east, west, north and south of the prime meridian and equator.
TEST(RenderChartDocument, ComputedChartsRender) {
  const astronomy::CompactEphemeris* eph = astronomy::testing::bundled_ephemeris();
  // Has to stop the test, because the pointer is dereferenced in the loop below.
  ASSERT_NE(eph, nullptr);
  // Besides the first and last instants of the range, one has half a second and one is the last
  // second of a day.
  const char* const instants[] = {"1800-01-01T00:00:00Z", "1900-06-15T03:30:00Z",
                                  "1987-03-21T23:59:59.5Z", "2024-12-31T12:00:00Z",
                                  "2200-12-31T23:59:59Z"};
  // Without a site the request has no place to compute houses for. Latitude 0 is on the equator,
  // and 64.1 is high but still below the polar circle, beyond which Placidus and Koch houses
  // cannot be computed in general.
  const std::optional<astronomy::Site> sites[] = {
      std::nullopt, astronomy::Site{55.7558, 37.6173}, astronomy::Site{-33.87, 151.21},
      astronomy::Site{0.0, -78.5}, astronomy::Site{64.1, -21.9}};
  for (const char* instant : instants) {
    for (const auto& site : sites) {
      // Both systems are also run for the entry without a site, to show that naming a system there
      // does not make the request fail.
      for (const auto system : {astronomy::HouseSystem::Placidus, astronomy::HouseSystem::Koch}) {
        astronomy::NatalRequest request;
        request.instant = instant;
        request.site = site;
        request.house_system = system;
        auto chart = astronomy::compute_natal(*eph, request);
        // A failed computation ends the whole test, as there would be no chart to write; a failed
        // rendering below is recorded and the other combinations still run.
        ASSERT_TRUE(chart.has_value()) << instant << ": " << chart.error().message;
        auto text = astronomy::chart_document_json(*chart, "Title", "Label");
        ASSERT_TRUE(text.has_value());
        // A theme is passed as well, so these charts also go through the caller's override.
        auto r = render_chart_document(*text, std::string_view("ink"));
        EXPECT_TRUE(r.has_value()) << *text << "\n" << (r ? "" : r.error()[0].message);
      }
    }
  }
}

}  // namespace
}  // namespace tellavor::document
