// The chart builder's fault records: the caller's declaration token (Span), the part of
// a declaration at fault (PathField), the 25 fault kinds with their data, and the English
// text of a fault (fmt_builder_error).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/longitude.hpp"
#include "chart/model.hpp"

namespace tellavor::chart {

// The caller's token for one declaration; copied into every fault it causes.
using Span = std::uint64_t;

enum class PathField : std::uint8_t {
  Whole = 0,
  Id = 1,
  First = 2,
  Second = 3,
  Value = 4,
  Lon = 5,
  Retrograde = 6,
  From = 7,
  LineKind = 8,
  To = 9,
  Index = 10,
};

// A PathField with the element index that `Index` uses (0 for the others).
struct FieldRef {
  PathField field = PathField::Whole;
  std::uint64_t index = 0;
  friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

// What a duplicate declaration repeats.
namespace duplicate_key {
struct ChartName { std::string name; };  // ASCII upper case
struct WheelPair { std::string first, second; };  // names of the earlier layer's wheels
struct Setting { SettingKey key; };
struct BodyInWheel { ChartBody body; };
struct AngleInWheel { ChartAngle angle; };
struct HouseInWheel { std::uint8_t house; };
struct AspectPair {  // as written in the later line
  std::uint64_t wheel_a; ChartBody body_a; std::uint64_t wheel_b; ChartBody body_b;
};
struct KindInList { AspectKind kind; };
}  // namespace duplicate_key

using DuplicateKey =
    std::variant<duplicate_key::ChartName, duplicate_key::WheelPair, duplicate_key::Setting,
                 duplicate_key::BodyInWheel, duplicate_key::AngleInWheel,
                 duplicate_key::HouseInWheel, duplicate_key::AspectPair,
                 duplicate_key::KindInList>;

// The fault kinds; the variant index of BuilderErrorKind is the kind's tag (0 to 24).
namespace fault {
struct Duplicate {
  DuplicateKey key;
  Span first_span = 0;   // the first declaration of the same key
  FieldRef first_field;  // and its field
};
struct NoWheels {};
struct TooManyWheels {};
struct WheelNamesRequired {};
struct WheelAfterLayer {};
struct InvalidChartName { std::string id; };  // as given
struct UnknownChart { std::string id; };      // as given
struct SameChartTwice { std::string wheel; };  // the wheel's name
struct AscendantRequired { std::string wheel; };
struct UnknownTheme { std::string theme; };  // as given
struct InvalidCanvas {};
struct InvalidRingColour {};
struct NoAspectKinds {};
struct OrbOutOfRange { std::optional<AspectKind> kind; };  // none: the default orb
struct InvalidHouseNumber { std::uint8_t house; };
struct MissingHouseCusps { std::vector<std::uint8_t> houses; };  // increasing
struct HouseOutOfOrder { std::uint8_t house; std::uint8_t previous; };
struct CuspsCoincide {
  std::uint8_t house; std::uint8_t other; Longitude cusp; Longitude other_cusp;
};
struct CuspNotInZodiacOrder {
  std::uint8_t house; std::uint8_t previous; Longitude cusp; Longitude previous_cusp;
};
struct HouseSixAfterSeven {};
struct RetrogradeNotBody { DuplicateKey point; };  // AngleInWheel or HouseInWheel
struct ManualInAutoMode {};
struct NotPlaced { std::uint64_t wheel; ChartBody body; };
struct SameEndpoint { std::uint64_t wheel; ChartBody body; };
struct AngleOutOfOrb {
  AspectKind kind;
  std::uint64_t wheel_a; ChartBody body_a;
  std::uint64_t wheel_b; ChartBody body_b;
  std::string separation;  // degrees, e.g. "95"
  std::string orb;         // normalised orb text, e.g. "3"
};
}  // namespace fault

using BuilderErrorKind = std::variant<
    fault::Duplicate, fault::NoWheels, fault::TooManyWheels, fault::WheelNamesRequired,
    fault::WheelAfterLayer, fault::InvalidChartName, fault::UnknownChart, fault::SameChartTwice,
    fault::AscendantRequired, fault::UnknownTheme, fault::InvalidCanvas, fault::InvalidRingColour,
    fault::NoAspectKinds, fault::OrbOutOfRange, fault::InvalidHouseNumber,
    fault::MissingHouseCusps, fault::HouseOutOfOrder, fault::CuspsCoincide,
    fault::CuspNotInZodiacOrder, fault::HouseSixAfterSeven, fault::RetrogradeNotBody,
    fault::ManualInAutoMode, fault::NotPlaced, fault::SameEndpoint, fault::AngleOutOfOrb>;

// The kind's tag, 0 (Duplicate) to 24 (AngleOutOfOrb).
inline std::uint8_t builder_error_tag(const BuilderErrorKind& kind) {
  return static_cast<std::uint8_t>(kind.index());
}

struct BuilderError {
  FieldRef field;
  std::optional<std::string> chart;  // when present the text begins "chart '{}': "
  BuilderErrorKind kind;
  Span span = 0;
};

// The kind's text with its data filled in, without the chart prefix.
std::string fmt_builder_error_kind(const BuilderErrorKind& kind);
// The full text: "chart '{}': " when `chart` is present, then the kind's text.
std::string fmt_builder_error(const BuilderError& error);

}  // namespace tellavor::chart
