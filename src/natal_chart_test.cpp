// natal_chart end to end without the shell: full answers for real cities, the
// retry without houses, every refusal in its step order, the title and label
// rules, argument reading, and the engine's load-once, retry and poison rules.
#include "src/natal_chart.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

#include "platform/json/reader.hpp"
#include "src/moment/moment.hpp"
#include "src/testing/natal_fixtures.hpp"

namespace app = tellavor::app;
namespace json = tellavor::platform::json;
namespace fs = std::filesystem;

namespace {

// The file is a build product, not part of the sources. The engine tests link to it under this
// same name, because that is the name the engine asks for.
const fs::path EPHEMERIS = fs::path(TELLAVOR_BINARY_DIR) / "de441-1800-2200.ephem";

using app::testing::moscow;
using app::testing::resolver_in;

// A scratch folder, removed at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    // The seed and the object's address together keep folders of different tests apart.
    path = fs::temp_directory_path() /
           ("tellavor-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  // A failed ASSERT returns from the test body, so the cleanup runs then too. Links are removed as
  // links: the real ephemeris they point to stays in place.
  ~TempDir() { fs::remove_all(path); }
};

// Returns a pointer into the given value, so that value must outlive it. A missing key gives null,
// which differs from a key that holds JSON null.
const json::Value* member(const json::Value& v, std::string_view key) {
  for (const auto& [k, m] : v.members) {
    if (k == key) return &m;
  }
  return nullptr;
}

// The cases share one engine, so the costly load happens once for the suite. A test here must not
// assume that the ephemeris is still unloaded; tests about loading make their own engine.
class NatalChart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = new app::Engine();
    ASSERT_TRUE(fs::exists(EPHEMERIS)) << "build tellavor_ephemeris_resource first";
  }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }
  // Goes through the full command with the real file, leaving both success and error to the
  // caller.
  static std::expected<std::string, std::string> run(const app::NatalInput& in) {
    return app::natal_chart(*engine_, resolver_in(EPHEMERIS.parent_path()), in);
  }
  // For tests that expect success. On failure it records the failure and returns an empty value,
  // since a helper with a return type cannot use ASSERT.
  static json::Value answer(const app::NatalInput& in) {
    auto got = run(in);
    // The streamed error() is evaluated only if the check fails, so it is not read from a
    // successful answer.
    EXPECT_TRUE(got) << got.error();
    if (!got) return {};
    auto v = json::parse_value(*got);
    EXPECT_TRUE(v);
    return v ? *v : json::Value{};
  }
  static app::Engine* engine_;
};

app::Engine* NatalChart::engine_ = nullptr;

}  // namespace

TEST_F(NatalChart, FullAnswerForMoscow) {
  auto text = run(moscow());
  ASSERT_TRUE(text) << text.error();
  // Quotes inside the SVG string are escaped, so this search cannot stop inside the drawing and
  // finds the real key.
  const auto chart_at = text->find("\"chart\":");
  // The chart's text is cut out first because the SVG before it legitimately contains blanks, and
  // only the chart can be tested for their absence.
  const std::string chart_text = text->substr(chart_at, text->find(",\"offset\":") - chart_at);
  EXPECT_EQ(chart_text.find_first_of(" \n\t"), std::string::npos) << "written compactly";
  auto v = json::parse_value(*text);
  ASSERT_TRUE(v);
  std::vector<std::string> keys;
  for (const auto& [k, m] : v->members) keys.push_back(k);
  // The members are compared as a sequence, so the order of the keys is part of what is tested,
  // not just their presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"svg", "chart", "offset", "ambiguous", "secondOffset", "housesMissing",
                                            "oldStyle", "longitudeOffset"}));
  const std::string& svg = member(*v, "svg")->string;
  EXPECT_TRUE(svg.starts_with("<svg"));
  EXPECT_NE(svg.find("<title>Анна</title>"), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"houses\""), std::string::npos);
  // Moscow was on summer time in May 1990, so 14:30 minus 4 hours gives the 10:30 UTC expected
  // below.
  EXPECT_EQ(member(*v, "offset")->string, "UTC+04:00");
  EXPECT_FALSE(member(*v, "ambiguous")->boolean);
  // The key must exist and hold null; a missing key would make member return no value to read.
  EXPECT_EQ(member(*v, "secondOffset")->kind, json::Value::Kind::Null);
  EXPECT_FALSE(member(*v, "housesMissing")->boolean);
  EXPECT_EQ(member(*v, "oldStyle")->kind, json::Value::Kind::Null);
  EXPECT_EQ(member(*v, "longitudeOffset")->kind, json::Value::Kind::Null);

  const json::Value& chart = *member(*v, "chart");
  keys.clear();
  for (const auto& [k, m] : chart.members) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "datetime_utc", "jd_ut1", "bodies", "houses"}));
  EXPECT_EQ(member(chart, "version")->number.u, 1u);
  EXPECT_EQ(member(chart, "datetime_utc")->string, "1990-05-17T10:30:00Z");
  // The day begins at 2448028.5 and 10:30 adds 10.5 / 24 = 0.4375. The tight comparison leaves no
  // room for a correction between UTC and UT1.
  EXPECT_DOUBLE_EQ(member(chart, "jd_ut1")->number.as_double(), 2448028.9375);
  const auto& bodies = member(chart, "bodies")->items;
  ASSERT_EQ(bodies.size(), 11u);
  const char* names[] = {"sun",    "moon",   "mercury", "venus",   "mars",     "jupiter",
                         "saturn", "uranus", "neptune", "pluto",   "mean_node"};
  // Checks both the order of the bodies and the key order inside each one, so a body moved in the
  // enumeration without its name shows up here.
  for (std::size_t i = 0; i < 11; ++i) {
    keys.clear();
    for (const auto& [k, m] : bodies[i].members) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"body", "lon", "lat", "distance_au", "lon_speed", "retrograde"}));
    EXPECT_EQ(member(bodies[i], "body")->string, names[i]);
  }
  // The Sun on 17 May 1990 stands near 26 degrees of Taurus.
  EXPECT_NEAR(member(bodies[0], "lon")->number.as_double(), 56.4, 0.2);
  // The mean node moves backwards through the zodiac, so this flag is true at any date.
  EXPECT_TRUE(member(bodies[10], "retrograde")->boolean);
  const json::Value& houses = *member(chart, "houses");
  keys.clear();
  for (const auto& [k, m] : houses.members) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"system", "cusps", "asc", "mc"}));
  EXPECT_EQ(member(houses, "system")->string, "placidus");
  EXPECT_EQ(member(houses, "cusps")->items.size(), 12u);
  // In the Placidus system the first cusp is the ascendant. Both numbers pass through the same
  // writer and parser, so equal values stay equal and no tolerance is needed.
  EXPECT_EQ(member(houses, "cusps")->items[0].number.as_double(), member(houses, "asc")->number.as_double());
}

TEST_F(NatalChart, OffsetKochAndDoubledHour) {
  // New York with a typed offset and Koch houses.
  app::NatalInput ny = moscow();
  ny.place = "New York";
  ny.country = "US";
  ny.lat = 40.7128;
  ny.lon = -74.006;
  // The zone is removed so that the typed offset is the sole source of the conversion.
  ny.zone.reset();
  // -16200 s is -4:30, so 14:30 local becomes 19:00 UTC.
  ny.offset_seconds = -16200;
  ny.house_system = tellavor::astronomy::HouseSystem::Koch;
  auto v = answer(ny);
  EXPECT_EQ(member(v, "offset")->string, "UTC−04:30");
  EXPECT_EQ(member(*member(v, "chart"), "datetime_utc")->string, "1990-05-17T19:00:00Z");
  EXPECT_EQ(member(*member(*member(v, "chart"), "houses"), "system")->string, "koch");

  // 2:30 on 31 October 2021 happened twice in Berlin; the first (summer) one counts.
  app::NatalInput berlin = moscow();
  berlin.date = "2021-10-31";
  berlin.time = "02:30";
  berlin.zone = "Europe/Berlin";
  berlin.country = "DE";
  berlin.lat = 52.52;
  berlin.lon = 13.405;
  // The first occurrence has +02:00, so 02:30 becomes 00:30 UTC; the later one, at +01:00, is
  // reported as secondOffset.
  auto b = answer(berlin);
  EXPECT_EQ(member(b, "offset")->string, "UTC+02:00");
  EXPECT_TRUE(member(b, "ambiguous")->boolean);
  EXPECT_EQ(member(b, "secondOffset")->string, "UTC+01:00");
  EXPECT_EQ(member(*member(b, "chart"), "datetime_utc")->string, "2021-10-31T00:30:00Z");
}

// Placidus cusps are undefined near the poles. The request must still succeed, through the second
// computation without a site.
TEST_F(NatalChart, PolarLatitudeIsDrawnWithoutHouses) {
  for (double lat : {80.0, 90.0}) {
    SCOPED_TRACE(lat);
    app::NatalInput in = moscow();
    in.lat = lat;
    // The pole is paired with -180, which also shows that both limits are inclusive. The other
    // latitude uses an ordinary longitude.
    in.lon = lat == 90.0 ? -180.0 : 15.65;
    auto v = answer(in);
    EXPECT_TRUE(member(v, "housesMissing")->boolean);
    EXPECT_EQ(member(*member(v, "chart"), "houses")->kind, json::Value::Kind::Null);
    // Dropping the houses must not cost any of the bodies.
    EXPECT_EQ(member(*member(v, "chart"), "bodies")->items.size(), 11u);
    // Drawn from a document without house keys.
    const std::string& svg = member(v, "svg")->string;
    EXPECT_EQ(svg.find("<g id=\"houses\""), std::string::npos);
    EXPECT_EQ(svg.find("house-system"), std::string::npos);
  }
}

// Each row starts from a valid input and breaks it. Rows with two faults show which check comes
// first: bad coordinates win over a bad date and over a missing zone.
TEST_F(NatalChart, RefusalsInStepOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string coords(app::COORDINATES_MESSAGE);
  const std::string check(app::INVALID_REQUEST_MESSAGE);
  struct Case {
    std::string what;
    // Edits a copy of the valid input, so a row states only what is wrong with it.
    std::function<void(app::NatalInput&)> change;
    std::string want;  // exact text, or a prefix after "^"
  };
  // Control characters and noncharacters pass the local time step and are refused when the
  // document is built, with the general message. A bad theme gets further and fails in the
  // renderer, which is why those rows expect a prefix. The last two rows have a valid local date,
  // so their range error comes from the computation and not from the conversion.
  const std::vector<Case> cases = {
      {"latitude 95", [](auto& in) { in.lat = 95; }, coords},
      {"latitude just above 90", [](auto& in) { in.lat = 90.0000001; }, coords},
      {"longitude -180.5", [](auto& in) { in.lon = -180.5; }, coords},
      {"NaN latitude", [&](auto& in) { in.lat = nan; }, coords},
      {"NaN longitude", [&](auto& in) { in.lon = nan; }, coords},
      {"bad coordinates before a bad date", [](auto& in) { in.lat = -91; in.date = "1990-02-30"; }, coords},
      {"bad coordinates before a missing zone and offset",
       [](auto& in) { in.lon = 180.5; in.zone.reset(); in.offset_seconds.reset(); }, coords},
      {"a bad document text after a good local time", [](auto& in) { in.place = "A\x02"; }, check},
      {"control character in the name", [](auto& in) { in.name = "A\x01"; }, check},
      {"U+FFFE in the name", [](auto& in) { in.name = "A\xEF\xBF\xBE"; }, check},
      {"U+FFFF in the place", [](auto& in) { in.place = "A\xEF\xBF\xBF"; }, check},
      {"theme with a blank", [](auto& in) { in.theme = " ink"; }, "^Не удалось нарисовать карту: "},
      {"unknown theme", [](auto& in) { in.theme = "neon"; }, "^Не удалось нарисовать карту: "},
      // Local 1800-01-01 00:30 at +01:00 is still 1799 in UTC.
      {"UTC before 1800", [](auto& in) { in.date = "1800-01-01"; in.time = "00:30"; in.zone.reset();
                                         in.offset_seconds = 3600; },
       std::string(app::DATE_RANGE_MESSAGE)},
      {"UTC after 2200", [](auto& in) { in.date = "2200-12-31"; in.time = "23:30"; in.zone.reset();
                                        // 23:30 plus one hour is 00:30 on 1 January 2201, just
                                        // past the upper end.
                                        in.offset_seconds = -3600; },
       std::string(app::DATE_RANGE_MESSAGE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row keeps one row's fault from leaking into the next.
    app::NatalInput in = moscow();
    c.change(in);
    auto got = run(in);
    ASSERT_FALSE(got);
    if (c.want.starts_with('^')) {
      EXPECT_TRUE(got.error().starts_with(c.want.substr(1))) << got.error();
      // The expected text still includes the caret, so this asks for at least four bytes after the
      // prefix. An empty renderer message would fail.
      EXPECT_GT(got.error().size(), c.want.size() + 2) << "the renderer's own message follows";
    } else {
      EXPECT_EQ(got.error(), c.want);
    }
  }
}

// The command must pass on the conversion's error word for word, with no prefix of its own.
TEST_F(NatalChart, LocalTimeFaultsAreTheConversionsOwnMessages) {
  // One row for each kind of fault: no place, date, time, zone name and offset limit.
  const std::vector<std::function<void(app::NatalInput&)>> changes = {
      [](auto& in) { in.zone.reset(); in.offset_seconds.reset(); },
      [](auto& in) { in.date = "1990-02-30"; },
      [](auto& in) { in.time = "25:00"; },
      [](auto& in) { in.zone = "Mars/Olympus"; },
      [](auto& in) { in.zone.reset(); in.offset_seconds = 57601; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    app::NatalInput in = moscow();
    changes[i](in);
    auto got = run(in);
    ASSERT_FALSE(got);
    // Calling the conversion with the same arguments gives the expected text, so this test does
    // not depend on the wording, which the conversion's own tests fix.
    auto direct = app::resolve_local_moment(in.date, in.time, in.offset_seconds, in.zone, in.country, in.lon);
    ASSERT_FALSE(direct);
    EXPECT_EQ(got.error(), direct.error());
  }
}

TEST_F(NatalChart, BlankNameGivesTheDefaultTitle) {
  app::NatalInput in = moscow();
  // U+3000 is an ideographic space of three bytes, so trimming ASCII blanks alone would leave a
  // title behind.
  in.name = " \u3000 ";
  in.place = "  ";
  auto v = answer(in);
  EXPECT_NE(member(v, "svg")->string.find("<title>Натальная карта</title>"), std::string::npos);
}

TEST_F(NatalChart, ThemesArePassedUnchangedAndDelAllowed) {
  // The mixed case shows that the theme names are matched without regard to case; the command
  // itself hands them over as typed.
  for (std::string theme : {"Ink", "IRIS", "classic"}) {
    app::NatalInput in = moscow();
    in.theme = theme;
    EXPECT_TRUE(run(in)) << theme;
  }
  app::NatalInput del = moscow();
  // DEL is accepted, unlike the control characters below U+0020 tried in the refusal table.
  del.name = "A\x7F";
  EXPECT_TRUE(run(del));
}

TEST(ChartTexts, TitleAndLabel) {
  EXPECT_EQ(app::chart_title("  Анна \t"), "Анна");
  EXPECT_EQ(app::chart_title("   "), "Натальная карта");
  // These three are White_Space in Unicode although two of them are not ordinary blanks: a
  // no-break space and the next-line control.
  EXPECT_EQ(app::chart_title("\u3000\u00A0\u0085"), "Натальная карта");
  // Neither the zero width space nor U+001F has the White_Space property, so both stay. A trim
  // based on looks or on all control characters would fail here.
  EXPECT_EQ(app::chart_title("\u200BA\u001F"), "\u200BA\u001F");
  // The 59 seconds must vanish from the label without rounding the minute up, and the single-digit
  // parts must be padded to two digits.
  tellavor::platform::tz::CivilDateTime local{{1905, 3, 7}, {4, 5, 59}};
  EXPECT_EQ(app::chart_label(local, "UTC+02:30:17", " Москва\u3000"), "07.03.1905 04:05 UTC+02:30:17, Москва");
  EXPECT_EQ(app::chart_label(local, "UTC+00:00", "  "), "07.03.1905 04:05 UTC+00:00");
  EXPECT_EQ(app::chart_label(local, "UTC+00:00", "\u200B"), "07.03.1905 04:05 UTC+00:00, \u200B");
}

TEST(ErrorMessages, ComputeAndRender) {
  using K = tellavor::astronomy::NatalErrorKind;
  // The message "x" must not appear: this kind has a fixed text.
  EXPECT_EQ(app::compute_error_message({"x", K::InvalidRequest}), "Проверьте дату, время и координаты.");
  EXPECT_EQ(app::compute_error_message({"time: OutOfRange", K::DateOutOfRange}), app::DATE_RANGE_MESSAGE);
  EXPECT_EQ(app::compute_error_message({"houses: Time(OutOfRange)", K::ComputationFailed}),
            "Не удалось рассчитать карту: houses: Time(OutOfRange)");
  // This kind normally triggers the retry without houses. If it still reaches the message
  // function, it is treated like a general failure.
  EXPECT_EQ(app::compute_error_message({"h", K::HousesUnavailable}), "Не удалось рассчитать карту: h");
  // Only the message of each error is shown; the setting path and the stage are left out.
  std::vector<tellavor::document::DocumentError> errors = {
      {"unknown theme `neon`", "settings.theme", "schema"}, {"second", std::nullopt, "render"}};
  EXPECT_EQ(app::render_error_message(errors), "Не удалось нарисовать карту: unknown theme `neon`; second");
}

TEST(ReadNatalArgs, ReaderMessagesAndForms) {
  // The latitude is written as the integer 55 to show that a whole number is accepted where a
  // double is read.
  const std::string full =
      R"({"name":"A","date":"1990-05-17","time":"14:30","place":"P","country":null,"lat":55,"lon":37.5,)"
      R"("zone":"Europe/Moscow","offsetSeconds":null,"houseSystem":"koch","theme":"ink"})";
  auto ok = app::read_natal_args(R"({"input":)" + full + "}");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->lat, 55.0);
  EXPECT_EQ(ok->house_system, tellavor::astronomy::HouseSystem::Koch);
  EXPECT_FALSE(ok->country);

  // Each refusal is the whole answer, so this prefix is part of the expected text in the rows
  // below.
  const std::string pre = "invalid args `input` for command `natal_chart`: ";
  struct Case {
    std::string input;
    std::string want;  // "" = accepted
  };
  // Fields are checked as they are met and missing ones at the end, so a short object can test one
  // bad value without being complete. Arrays are read by position and must have exactly 11
  // elements. The text -0 counts as a floating point number, as does 1e3, and neither fits an
  // integer field. The lower limit -2147483648 is accepted, while one less is refused.
  const std::vector<Case> cases = {
      {R"({"date":"1990-05-17","time":"14:30","place":"P","lat":1,"lon":2,"houseSystem":"koch","theme":"x"})",
       "missing field `name`"},
      {R"("x")", R"(invalid type: string "x", expected struct NatalInput)"},
      {R"({"name":"A","name":"B"})", "duplicate field `name`"},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":1,"lon":2,"houseSystem":"koch","theme":"x",)"
       R"("extra":[1,{"deep":true}]})",
       ""},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":1,"lon":2,"houseSystem":{"placidus":null},)"
       R"("theme":"x"})",
       ""},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":1,"lon":2,"houseSystem":"Placidus","theme":"x"})",
       "unknown variant `Placidus`, expected `placidus` or `koch`"},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":1,"lon":2,"offsetSeconds":3600.5,)"
       R"("houseSystem":"koch","theme":"x"})",
       "invalid type: floating point `3600.5`, expected i32"},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":1,"lon":2,"offsetSeconds":2147483648,)"
       R"("houseSystem":"koch","theme":"x"})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"name":"A","date":"d","time":"t","place":"p","lat":"1","lon":2,"houseSystem":"koch","theme":"x"})",
       R"(invalid type: string "1", expected f64)"},
      {R"(["A","d","t","p",null,1,2,null,null,"koch","x"])", ""},
      {R"(["A","d","t","p",null,1,2,null,null,"koch"])",
       "invalid length 10, expected struct NatalInput with 11 elements"},
      {R"(["A","d","t","p",null,1,2,null,null,"koch","x",1])",
       "invalid length 12, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct NatalInput"},
      {"5", "invalid type: integer `5`, expected struct NatalInput"},
      {"[]", "invalid length 0, expected struct NatalInput with 11 elements"},
      {R"({"name":"A","zone":null,"zone":"Europe/Moscow"})", "duplicate field `zone`"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"country":5})", "invalid type: integer `5`, expected a string"},
      {R"({"offsetSeconds":-0})", "invalid type: floating point `-0.0`, expected i32"},
      {R"({"offsetSeconds":1e3})", "invalid type: floating point `1000.0`, expected i32"},
      {R"({"offsetSeconds":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"houseSystem":{"placidus":null,"koch":null}})", "invalid value: map, expected map with a single key"},
      {R"({"houseSystem":{"koch":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"houseSystem":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"houseSystem":""})", "unknown variant ``, expected `placidus` or `koch`"},
      {R"(["A","d","t","p",null,1,2,null,-2147483648,{"placidus":null},"x"])", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto got = app::read_natal_args(R"({"input":)" + c.input + "}");
    if (c.want.empty()) {
      EXPECT_TRUE(got) << got.error();
    } else {
      ASSERT_FALSE(got);
      // The comparison is exact, so a row also fails if another problem is reported first.
      EXPECT_EQ(got.error(), pre + c.want);
    }
  }
  // The argument itself is absent here. Only the prefix is compared, so the reason after it is
  // left open.
  auto missing = app::read_natal_args(R"({"query":"x"})");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with(pre)) << missing.error();
}

TEST(Engine, MissingFileIsReportedFirstAndTheNextRequestRetries) {
  TempDir dir;
  app::Engine engine;
  app::NatalInput in = moscow();
  // This latitude is refused as well, so the file error below proves that the ephemeris is looked
  // for before the values are checked.
  in.lat = 95;
  auto first = app::natal_chart(engine, resolver_in(dir.path), in);
  ASSERT_FALSE(first);
  const std::string path = (dir.path / "de441-1800-2200.ephem").string();
  EXPECT_EQ(first.error(), "Не удалось открыть файл эфемерид: opening DE441 data at " + path +
                               ": JPL: Io(\"No such file or directory (os error 2)\")");
  // A failed load must leave the engine unloaded but usable, or the next request could not try
  // again.
  EXPECT_FALSE(engine.loaded());

  fs::create_symlink(EPHEMERIS, dir.path / "de441-1800-2200.ephem");
  auto second = app::natal_chart(engine, resolver_in(dir.path), in);
  ASSERT_FALSE(second);
  // With the file in place the same input now gets as far as the coordinate check.
  EXPECT_EQ(second.error(), app::COORDINATES_MESSAGE);
  EXPECT_TRUE(engine.loaded());
  // The failed attempt is not counted, and the refused request still leaves the ephemeris loaded
  // for later ones.
  EXPECT_EQ(engine.loads(), 1u);

  // Once loaded, the file is not looked at again.
  fs::remove(dir.path / "de441-1800-2200.ephem");
  // The link is gone, so this can succeed only from the data kept in memory.
  EXPECT_TRUE(app::natal_chart(engine, resolver_in(dir.path), moscow()));
}

TEST(Engine, AFifoUnderTheFileNameIsRefusedAndReplacingItWorks) {
  TempDir dir;
  const fs::path path = dir.path / "de441-1800-2200.ephem";
  // Opening a FIFO for reading normally blocks until a writer appears. Such a file could hold a
  // request, and the engine's lock with it, for ever.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  app::Engine engine;
  // The request runs on another thread so that a blocked open becomes a timeout here instead of
  // hanging the test program.
  auto pending = std::async(std::launch::async, [&] { return app::natal_chart(engine, resolver_in(dir.path), moscow()); });
  if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Opening the write end releases a reader that is waiting in open. O_NONBLOCK makes this call
    // fail at once if there is no reader, instead of blocking too.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // unblock, then fail
    // The writer stays open until the request has ended. Without this release the future's
    // destructor would wait for the stuck thread, as futures from std::async do.
    pending.wait();
    if (writer >= 0) ::close(writer);
    FAIL() << "the chart request blocked on the FIFO";
  }
  auto got = pending.get();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Не удалось открыть файл эфемерид: opening DE441 data at " + path.string() +
                             ": JPL: Io(\"not a regular file\")");
  EXPECT_FALSE(engine.loaded());

  // The lock was given back: the next request, with the real file, is served.
  fs::remove(path);
  fs::create_symlink(EPHEMERIS, path);
  // Success on the same engine shows that the refusal neither poisoned it nor left it locked.
  EXPECT_TRUE(app::natal_chart(engine, resolver_in(dir.path), moscow()));
}

TEST(Engine, ResolverFailureIsAnsweredAsItComes) {
  app::Engine engine;
  // Fails before any path exists, so the loader has nothing to open.
  app::ResolveResource broken = [](std::string_view) -> std::expected<fs::path, std::string> {
    return std::unexpected("unable to find the executable path: gone");
  };
  auto got = app::natal_chart(engine, broken, moscow());
  ASSERT_FALSE(got);
  // No prefix about the ephemeris file is added, unlike for a failed open.
  EXPECT_EQ(got.error(), "unable to find the executable path: gone");
}

TEST(Engine, ConcurrentFirstRequestsLoadOnce) {
  std::atomic<int> calls = 0;
  // Wraps the real loader to count its calls, so the answers can still be compared in full.
  app::Engine engine([&](const std::string& path) {
    ++calls;
    // The pause keeps the first load running long enough for the other threads to arrive during
    // it; without it they might simply find the work done.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return tellavor::astronomy::load_compact(path);
  });
  // The slots exist before any thread starts and the vector is not resized, so each thread writes
  // its own element without a lock.
  std::vector<std::expected<std::string, std::string>> got(4);
  {
    // The threads join when this block ends, so the results and counters below are read after the
    // last write.
    std::vector<std::jthread> threads;
    for (auto& g : got) {
      // The captured name is a reference to the element in the vector, not to a loop copy, so it
      // stays valid after the iteration ends.
      threads.emplace_back([&] { g = app::natal_chart(engine, resolver_in(EPHEMERIS.parent_path()), moscow()); });
    }
  }
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(engine.loads(), 1u);
  for (const auto& g : got) {
    ASSERT_TRUE(g) << g.error();
    // Identical text shows that the requests that waited used the same complete data as the one
    // that loaded it.
    EXPECT_EQ(*g, *got[0]);
  }
}

TEST(Engine, ALoadEndingAbnormallyPoisons) {
  app::Engine engine([](const std::string&) -> std::expected<tellavor::astronomy::CompactEphemeris,
                                                               tellavor::astronomy::JplError> {
    // An exception is different from a returned error: a returned error lets the next request
    // retry, while this one must mark the engine as unusable.
    throw std::bad_alloc();
  });
  // The exception itself must reach the caller. The cast to void discards a result that is never
  // produced.
  EXPECT_THROW((void)engine.ephemeris(resolver_in("/nowhere")), std::bad_alloc);
  EXPECT_TRUE(engine.poisoned());
  auto got = app::natal_chart(engine, resolver_in("/nowhere"), moscow());
  ASSERT_FALSE(got);
  // Later requests get this fixed text as an ordinary error; the loader is not run again, or its
  // exception would escape here.
  EXPECT_EQ(got.error(), "Перезапустите программу.");
}
