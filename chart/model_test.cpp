// Display texts of the chart vocabulary, which every diagnostic and document name uses.
#include "chart/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tellavor::chart {
namespace {

// The loop index ties three orders together: the enum value, the place in ALL_BODIES and the rows
// of both tables below. A body inserted in the middle of the enum shifts the later ones, so it
// must go into both tables at the same place.
TEST(ChartVocabulary, BodyNamesAndCodesInOrder) {
  const char* names[] = {"Sun",    "Moon",    "Mercury", "Venus",     "Mars",      "Jupiter", "Saturn",
                         "Uranus", "Neptune", "Pluto",   "NorthNode", "SouthNode", "Lilith"};
  const char* codes[] = {"SUN", "LUN", "MER", "VEN", "MAR", "JUP", "SAT", "URA", "NEP", "PLU", "NOD", "SND", "LIL"};
  for (std::size_t i = 0; i < BODY_COUNT; ++i) {
    EXPECT_EQ(static_cast<std::size_t>(ALL_BODIES[i]), i);
    EXPECT_EQ(body_name(ALL_BODIES[i]), names[i]);
    EXPECT_EQ(body_code(ALL_BODIES[i]), codes[i]);
  }
}

TEST(ChartVocabulary, KindsAnglesAndSelections) {
  // Rows stand in ascending angle order, because the loop derives the angle from the row: row 3 is
  // Square, 30 * 3 = 90.
  const std::pair<AspectKind, const char*> kinds[] = {
      {AspectKind::Conjunction, "Conjunction"}, {AspectKind::SemiSextile, "SemiSextile"},
      {AspectKind::Sextile, "Sextile"},         {AspectKind::Square, "Square"},
      {AspectKind::Trine, "Trine"},             {AspectKind::Quincunx, "Quincunx"},
      {AspectKind::Opposition, "Opposition"},
  };
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(ALL_KINDS[i], kinds[i].first);
    EXPECT_EQ(kind_angle(kinds[i].first), 30 * i);
    EXPECT_EQ(kind_name(kinds[i].first), kinds[i].second);
    EXPECT_EQ(kind_from_angle(static_cast<std::uint32_t>(30 * i)), kinds[i].first);
  }
  // 45 lies between SemiSextile (30) and Sextile (60), so a lookup that rounded to the nearest
  // kind would fail here.
  EXPECT_FALSE(kind_from_angle(45).has_value());
  EXPECT_EQ(MAJOR_KINDS.size(), 5u);
  // With the size of five, the absence of these two leaves the other five kinds.
  EXPECT_EQ(std::count(MAJOR_KINDS.begin(), MAJOR_KINDS.end(), AspectKind::SemiSextile), 0);
  EXPECT_EQ(std::count(MAJOR_KINDS.begin(), MAJOR_KINDS.end(), AspectKind::Quincunx), 0);
  EXPECT_EQ(angle_name(ChartAngle::Asc), "Asc");
  EXPECT_EQ(angle_name(ChartAngle::Mc), "Mc");
  EXPECT_EQ(visibility_name(Visibility::AscDsc), "AscDsc");
  EXPECT_EQ(visibility_name(Visibility::McIc), "McIc");
  EXPECT_EQ(setting_tag_name(SettingKey::Tag::HouseSystem), "HouseSystem");
}

}  // namespace
}  // namespace tellavor::chart
