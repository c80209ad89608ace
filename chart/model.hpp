// The chart library's vocabulary (bodies, angles, aspect kinds, display items) and the
// records of a checked chart. A ChartSpec is a plain value: it owns all its texts and
// lists and holds no references into the builder that made it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/longitude.hpp"

namespace tellavor::chart {

// The thirteen bodies. The order matters: it is the order of pairs in automatic aspects
// and of entries in a wheel's glyph tables.
enum class ChartBody : std::uint8_t {
  Sun = 0, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto,
  NorthNode, SouthNode, Lilith,
};
inline constexpr std::size_t BODY_COUNT = 13;
inline constexpr std::array<ChartBody, BODY_COUNT> ALL_BODIES = {
    ChartBody::Sun,     ChartBody::Moon,   ChartBody::Mercury,   ChartBody::Venus,
    ChartBody::Mars,    ChartBody::Jupiter, ChartBody::Saturn,   ChartBody::Uranus,
    ChartBody::Neptune, ChartBody::Pluto,  ChartBody::NorthNode, ChartBody::SouthNode,
    ChartBody::Lilith,
};
// Display name: "Sun" ... "Lilith".
std::string_view body_name(ChartBody body);
// Three-letter code: "SUN", "LUN", ... "LIL".
std::string_view body_code(ChartBody body);

enum class ChartAngle : std::uint8_t { Asc = 0, Mc = 1 };
// "Asc", "Mc".
std::string_view angle_name(ChartAngle angle);

// The value of a kind is its angle in whole degrees; kinds order by angle.
enum class AspectKind : std::uint8_t {
  Conjunction = 0,
  SemiSextile = 30,
  Sextile = 60,
  Square = 90,
  Trine = 120,
  Quincunx = 150,
  Opposition = 180,
};
inline constexpr std::array<AspectKind, 7> ALL_KINDS = {
    AspectKind::Conjunction, AspectKind::SemiSextile, AspectKind::Sextile, AspectKind::Square,
    AspectKind::Trine,       AspectKind::Quincunx,    AspectKind::Opposition,
};
inline constexpr std::array<AspectKind, 5> MAJOR_KINDS = {
    AspectKind::Conjunction, AspectKind::Sextile, AspectKind::Square, AspectKind::Trine,
    AspectKind::Opposition,
};
constexpr std::uint32_t kind_angle(AspectKind kind) { return static_cast<std::uint32_t>(kind); }
// "Conjunction", "SemiSextile", "Sextile", "Square", "Trine", "Quincunx", "Opposition".
std::string_view kind_name(AspectKind kind);
// The kind whose angle is `degrees`, if any.
std::optional<AspectKind> kind_from_angle(std::uint32_t degrees);

// The five display items; each indexes a visibility row.
enum class Visibility : std::uint8_t { Houses = 0, Angles = 1, AscDsc = 2, McIc = 3, Labels = 4 };
inline constexpr std::size_t VISIBILITY_COUNT = 5;
// "Houses", "Angles", "AscDsc", "McIc", "Labels".
std::string_view visibility_name(Visibility item);

// One optional flag per display item (unset, false, true); fresh rows are all unset.
struct VisibilityRow {
  std::array<std::optional<bool>, VISIBILITY_COUNT> flags{};
  std::optional<bool>& operator[](Visibility item) { return flags[static_cast<std::size_t>(item)]; }
  const std::optional<bool>& operator[](Visibility item) const {
    return flags[static_cast<std::size_t>(item)];
  }
  friend bool operator==(const VisibilityRow&, const VisibilityRow&) = default;
};

// Only Auto layers compute aspects; an unset mode (std::nullopt) acts as Manual.
enum class LayerMode : std::uint8_t { Manual = 0, Auto = 1, Off = 2 };

// Unset (drawn as Aries), Aries (0° Aries at the left), or Asc of a wheel index.
struct ChartOrientation {
  enum class Kind : std::uint8_t { Unset, Aries, Asc };
  Kind kind = Kind::Unset;
  std::uint64_t wheel = 0;  // used by Asc only

  static ChartOrientation unset() { return {}; }
  static ChartOrientation aries() { return {Kind::Aries, 0}; }
  static ChartOrientation asc(std::uint64_t wheel) { return {Kind::Asc, wheel}; }
  friend bool operator==(const ChartOrientation&, const ChartOrientation&) = default;
};

// Kinds and orbs of the chart or of one layer. Orb texts are decimal degrees that
// passed check_orb; `orbs` is ordered by angle.
struct AspectOptions {
  std::optional<std::vector<AspectKind>> kinds;  // unset: inherit
  std::optional<std::string> default_orb;
  std::map<AspectKind, std::string> orbs;
  friend bool operator==(const AspectOptions&, const AspectOptions&) = default;
};

struct BodyPlacement {
  Longitude longitude;
  std::uint64_t index = 0;  // position in the wheel's placement list
  bool retrograde = false;
  ChartBody body = ChartBody::Sun;
};

// One wheel (ring). Cusps are absent or all twelve; 7 to 12 are the opposite points of
// 1 to 6. When cusps exist and no angle was declared, asc/mc come from cusp 1/10 and
// the matching from-cusps flag is set.
struct WheelSpec {
  std::string name;  // chart id in ASCII upper case, or the default name
  std::vector<BodyPlacement> placements;
  std::optional<std::string> title;
  std::optional<std::string> accent;
  std::optional<std::string> label;
  std::optional<std::string> reference;
  std::optional<std::string> house_system;
  std::optional<std::string> node;    // "true" or "mean"
  std::optional<std::string> lilith;  // "osculating" or "mean"
  std::optional<Longitude> asc;
  bool asc_from_cusps = false;
  std::optional<Longitude> mc;
  bool mc_from_cusps = false;
  std::optional<std::array<Longitude, 12>> cusps;
  VisibilityRow visibility;
};

struct AspectEntry {
  std::uint64_t wheel_a = 0;
  ChartBody body_a = ChartBody::Sun;
  std::uint64_t wheel_b = 0;
  ChartBody body_b = ChartBody::Sun;
  std::uint64_t sequence = 0;
  AspectKind kind = AspectKind::Conjunction;
  friend bool operator==(const AspectEntry&, const AspectEntry&) = default;
};

struct AspectLayer {
  std::vector<AspectEntry> lines;  // manual lines that passed every check
  AspectOptions options;
  std::uint64_t wheel_a = 0;
  std::uint64_t wheel_b = 0;  // equal to wheel_a for a layer on one wheel
  std::optional<LayerMode> mode;
};

struct ChartSpec {
  ChartOrientation orientation;
  std::optional<std::string> title;
  std::optional<std::string> theme;   // a known theme keyword, ASCII lower case
  std::optional<std::string> canvas;  // digits, no leading zeros, not zero
  AspectOptions options;
  VisibilityRow visibility;
  std::vector<AspectLayer> layers;
  std::vector<WheelSpec> wheels;      // one to four
  std::vector<AspectEntry> aspects;   // filled by compute_aspects
  std::optional<std::string> display_title;
};

// The key under which a declaration is remembered for duplicate detection. Keys order
// by tag, then by payload (display item index; no orb kind before any kind).
struct SettingKey {
  enum class Tag : std::uint8_t {
    Title, Theme, Canvas, Orient, Display, Accent, Label, Reference, HouseSystem, Node,
    Lilith, Mode, Kinds, Orb,
  };
  Tag tag = Tag::Title;
  Visibility item = Visibility::Houses;   // Display only
  std::optional<AspectKind> orb_kind;     // Orb only; none is the default orb

  static SettingKey of(Tag tag) { return SettingKey{tag, Visibility::Houses, std::nullopt}; }
  static SettingKey display(Visibility item) { return SettingKey{Tag::Display, item, std::nullopt}; }
  static SettingKey orb(std::optional<AspectKind> kind) {
    return SettingKey{Tag::Orb, Visibility::Houses, kind};
  }
  friend auto operator<=>(const SettingKey&, const SettingKey&) = default;
  friend bool operator==(const SettingKey&, const SettingKey&) = default;
};
// Debug name of a tag: "Title", "Theme", ..., "Kinds", "Orb".
std::string_view setting_tag_name(SettingKey::Tag tag);

// The render entry's one failure (also returned by validate_aspect_layers).
struct RenderError {
  std::string message;
  friend bool operator==(const RenderError&, const RenderError&) = default;
};

}  // namespace tellavor::chart
