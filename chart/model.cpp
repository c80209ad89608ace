// Display names and codes of the chart vocabulary.
#include "chart/model.hpp"

namespace tellavor::chart {
namespace {

// Indexed by the numeric value of ChartBody, so the order must match the enumerators. Too few
// entries would still compile and leave empty names at the end.
constexpr std::string_view BODY_NAMES[BODY_COUNT] = {
    "Sun",    "Moon",    "Mercury", "Venus",     "Mars",      "Jupiter", "Saturn",
    "Uranus", "Neptune", "Pluto",   "NorthNode", "SouthNode", "Lilith",
};
// Runs parallel to BODY_NAMES: a body added or moved there must be added or moved here at the same
// position.
constexpr std::string_view BODY_CODES[BODY_COUNT] = {
    "SUN", "LUN", "MER", "VEN", "MAR", "JUP", "SAT", "URA", "NEP", "PLU", "NOD", "SND", "LIL",
};

}  // namespace

// The index is not checked, so body must be a value below BODY_COUNT.
std::string_view body_name(ChartBody body) { return BODY_NAMES[static_cast<std::size_t>(body)]; }

std::string_view body_code(ChartBody body) { return BODY_CODES[static_cast<std::size_t>(body)]; }

// Anything other than Asc is named "Mc".
std::string_view angle_name(ChartAngle angle) { return angle == ChartAngle::Asc ? "Asc" : "Mc"; }

std::string_view kind_name(AspectKind kind) {
  switch (kind) {
    case AspectKind::Conjunction: return "Conjunction";
    case AspectKind::SemiSextile: return "SemiSextile";
    case AspectKind::Sextile: return "Sextile";
    case AspectKind::Square: return "Square";
    case AspectKind::Trine: return "Trine";
    case AspectKind::Quincunx: return "Quincunx";
    case AspectKind::Opposition: return "Opposition";
  }
  // Reached only for a value that no case names; the switch returns for all the others.
  return "Conjunction";
}

// Needs an exact match in whole degrees, with no tolerance; an angle that belongs to no kind in
// ALL_KINDS gives none.
std::optional<AspectKind> kind_from_angle(std::uint32_t degrees) {
  for (AspectKind kind : ALL_KINDS) {
    if (kind_angle(kind) == degrees) return kind;
  }
  return std::nullopt;
}

std::string_view visibility_name(Visibility item) {
  switch (item) {
    case Visibility::Houses: return "Houses";
    case Visibility::Angles: return "Angles";
    case Visibility::AscDsc: return "AscDsc";
    case Visibility::McIc: return "McIc";
    case Visibility::Labels: return "Labels";
  }
  return "Houses";
}

// A new tag needs its own case here, otherwise it falls through to the last line and is named
// "Title".
std::string_view setting_tag_name(SettingKey::Tag tag) {
  switch (tag) {
    case SettingKey::Tag::Title: return "Title";
    case SettingKey::Tag::Theme: return "Theme";
    case SettingKey::Tag::Canvas: return "Canvas";
    case SettingKey::Tag::Orient: return "Orient";
    case SettingKey::Tag::Display: return "Display";
    case SettingKey::Tag::Accent: return "Accent";
    case SettingKey::Tag::Label: return "Label";
    case SettingKey::Tag::Reference: return "Reference";
    case SettingKey::Tag::HouseSystem: return "HouseSystem";
    case SettingKey::Tag::Node: return "Node";
    case SettingKey::Tag::Lilith: return "Lilith";
    case SettingKey::Tag::Mode: return "Mode";
    case SettingKey::Tag::Kinds: return "Kinds";
    case SettingKey::Tag::Orb: return "Orb";
  }
  return "Title";
}

}  // namespace tellavor::chart
