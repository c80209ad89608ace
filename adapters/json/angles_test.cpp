// A computed chart labels each angle once: from the engine through the chart
// document to the layout and the SVG, the cusps that lie on the ascendant and
// midheaven axes (1, 4, 7, 10) give neither a line nor a numeral, for several
// instants and places and both house systems.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "adapters/json/convert.hpp"
#include "adapters/json/document.hpp"
#include "adapters/json/records.hpp"
#include "astronomy/natal/document.hpp"
#include "astronomy/natal/natal.hpp"
#include "astronomy/positions/testing/bundled_ephemeris.hpp"
#include "chart/layout/layout.hpp"
#include "chart/themes.hpp"
#include "platform/json/reader.hpp"

namespace astronomy = tellavor::astronomy;
namespace chart = tellavor::chart;
namespace document = tellavor::document;

namespace {

// Coordinates are written latitude first, then longitude, with south and west negative, as the
// rows of INSTANTS show.
struct Instant {
  std::string_view utc;
  astronomy::Site site;
};

// The rows cover both hemispheres north and south, both signs of longitude and longitude zero. One
// instant is the last second of a leap day.
const Instant INSTANTS[] = {
    {"1990-05-17T10:30:00Z", {55.7558, 37.6173}},    // Moscow
    {"2000-01-01T12:00:00Z", {51.4779, 0.0}},        // Greenwich
    {"1985-11-03T03:15:00Z", {-33.8688, 151.2093}},  // Sydney
    {"2024-02-29T23:59:59Z", {40.7128, -74.0060}},   // New York
    {"1850-07-04T18:00:00Z", {-22.9068, -43.1729}},  // Rio de Janeiro
};

const astronomy::HouseSystem SYSTEMS[] = {astronomy::HouseSystem::Placidus,
                                          astronomy::HouseSystem::Koch};

// Computing the chart happens inside each test through document_for, which dereferences the
// ephemeris pointer, so the null check has to run once before the tests.
class ComputedAngles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(astronomy::testing::bundled_ephemeris(), nullptr) << "build tellavor_ephemeris_resource first";
  }

  // The engine's chart document for the instant.
  static std::string document_for(const Instant& at, astronomy::HouseSystem system) {
    auto natal = astronomy::compute_natal(*astronomy::testing::bundled_ephemeris(), {at.site, std::string(at.utc), system});
    // EXPECT is used because ASSERT needs a function returning void. On failure the empty string
    // goes back to the caller, whose own ASSERT on reading or rendering then stops that test.
    EXPECT_TRUE(natal) << natal.error().message;
    if (!natal) return {};
    // Houses are required here: without them the chart would have no axes or cusps, and the
    // absence of the numerals I, IV, VII and X would prove nothing.
    EXPECT_TRUE(natal->houses.has_value());
    auto text = astronomy::chart_document_json(*natal, "Chart", std::nullopt);
    EXPECT_TRUE(text);
    return text ? *text : std::string();
  }
};

std::string system_name(astronomy::HouseSystem system) {
  return system == astronomy::HouseSystem::Koch ? "Koch" : "Placidus";
}

// The number of house or axis labels with this text in the SVG.
std::size_t svg_labels(std::string_view svg, std::string_view text) {
  // The leading ">" and the closing "<tspan" pin both ends of the label. For "I" the needle is
  // ">I<tspan", which does not occur in ">II<tspan" or ">XII<tspan".
  std::string needle = ">";
  needle.append(text).append("<tspan");
  std::size_t count = 0;
  for (std::size_t at = svg.find(needle); at != std::string_view::npos; at = svg.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(ComputedAngles, LayoutDrawsEachAxisOnceAndNoCuspOnIt) {
  // The outer star unwraps the lookup's result, the inner one follows the theme pointer it holds.
  // No name is given, so this is the default theme.
  const chart::ChartTheme& theme = **chart::theme_by_name(std::nullopt);
  for (const Instant& at : INSTANTS) {
    for (const astronomy::HouseSystem system : SYSTEMS) {
      SCOPED_TRACE(std::string(at.utc) + " " + system_name(system));
      const std::string text = document_for(at, system);
      tellavor::platform::json::TextReader reader(text);
      document::Document doc;
      ASSERT_TRUE(document::read_document(reader, doc));
      auto spec = document::convert_document(doc);
      ASSERT_TRUE(spec);
      chart::RenderChart work;
      // Only the ChartSpec base of the RenderChart is assigned; the rest keeps its default state.
      static_cast<chart::ChartSpec&>(work) = std::move(*spec);
      const chart::ChartLayout layout = chart::layout_chart(work, theme);

      ASSERT_EQ(layout.wheels.size(), 1u);
      const chart::WheelLayout& wheel = layout.wheels[0];
      std::vector<std::string_view> labels;
      for (const chart::HouseLabel& label : wheel.house_labels) labels.push_back(label.text);
      // The comparison covers order as well as content: the four axis ends first, then the eight
      // numerals left of twelve once I, IV, VII and X are dropped.
      EXPECT_EQ(labels, (std::vector<std::string_view>{"Asc", "Dsc", "MC", "IC", "II", "III", "V",
                                                       "VI", "VIII", "IX", "XI", "XII"}));
      ASSERT_TRUE(wheel.cusp_lines.has_value());
      std::size_t axis_halves = 0;
      std::size_t cusps = 0;
      for (const chart::CuspLine& line : *wheel.cusp_lines) {
        (line.axis == chart::CuspAxis::House ? cusps : axis_halves) += 1;
      }
      // Two axes with two halves each give 4 lines, and 12 cusps less the 4 on the axes leave 8.
      EXPECT_EQ(axis_halves, 4u);
      EXPECT_EQ(cusps, 8u);
    }
  }
}

TEST_F(ComputedAngles, SvgLabelsEachAngleOnce) {
  for (const Instant& at : INSTANTS) {
    for (const astronomy::HouseSystem system : SYSTEMS) {
      SCOPED_TRACE(std::string(at.utc) + " " + system_name(system));
      const auto svg = document::render_chart_document(document_for(at, system), std::nullopt);
      ASSERT_TRUE(svg) << svg.error().front().message;
      // II and XII also prove that the needle finds numerals, so the zero counts below mean a
      // missing label and not a needle that matches nothing.
      for (std::string_view angle : {"Asc", "Dsc", "MC", "IC", "II", "XII"}) {
        EXPECT_EQ(svg_labels(*svg, angle), 1u) << angle;
      }
      for (std::string_view hidden : {"I", "IV", "VII", "X"}) {
        EXPECT_EQ(svg_labels(*svg, hidden), 0u) << hidden;
      }
    }
  }
}

}  // namespace
