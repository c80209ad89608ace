// The chart builder: the one way to make a ChartSpec. Declarations never fail; each is
// checked at once as far as it can be on its own and every fault is recorded in the
// scope it belongs to (chart, wheel or layer). build_chart runs the whole-chart checks
// and returns the ChartSpec or every fault together.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "chart/builder/diagnostics.hpp"
#include "chart/longitude.hpp"
#include "chart/model.hpp"

namespace tellavor::chart {

// The 36 words a chart id must not equal (ASCII case-insensitive), separated by spaces.
inline constexpr std::string_view RESERVED_WORDS =
    "settings end title theme canvas orient aries asc houses angles labels chart as mc node "
    "mean true lilith osculating aspects mode manual auto off on kinds major all orb tellavor "
    "iris eclipse classic slate ink r";

// The fault collector of one scope: faults in the order raised, and the first span of
// every setting key declared in the scope.
struct Diagnostics {
  std::vector<BuilderError> errors;
  std::map<SettingKey, Span> registry;

  // Appends a fault of `kind` at `field` carrying `span`.
  void raise(BuilderErrorKind kind, FieldRef field, Span span);
};

// --- Declaration arguments -------------------------------------------------------------

struct BodyPoint { ChartBody body; };
struct AnglePoint { ChartAngle angle; };
struct HousePoint { std::uint8_t house; };
using ChartPoint = std::variant<BodyPoint, AnglePoint, HousePoint>;

namespace property {
struct Accent { std::string text; };
struct Label { std::string text; };
struct Reference { std::string text; };
struct HouseSystem { std::string text; };
struct Node { bool value; };    // true stores "true", false "mean"
struct Lilith { bool value; };  // true stores "osculating", false "mean"
struct Display { Visibility item; bool value; };
}  // namespace property
using WheelProperty =
    std::variant<property::Accent, property::Label, property::Reference, property::HouseSystem,
                 property::Node, property::Lilith, property::Display>;

namespace selection {
struct Major {};
struct All {};
struct List { std::vector<AspectKind> kinds; };  // in the caller's order
}  // namespace selection
using KindSelection = std::variant<selection::Major, selection::All, selection::List>;

namespace option {
struct Kinds { KindSelection selection; };
struct Orb {
  std::optional<AspectKind> kind;  // none: the default orb
  std::string text;                // decimal degrees
};
}  // namespace option
using AspectOption = std::variant<option::Kinds, option::Orb>;

namespace orient {
struct Aries {};
struct Asc {};                      // the first wheel's ascendant
struct AscOf { std::string id; };   // the ascendant of the wheel with this chart id
}  // namespace orient
using OrientTarget = std::variant<orient::Aries, orient::Asc, orient::AscOf>;

namespace setting {
struct Title { std::string text; };
struct Theme { std::string text; };
struct Canvas { std::string text; };  // decimal digits
struct Orient { OrientTarget target; };
struct Display { Visibility item; bool value; };
}  // namespace setting
using ChartSetting = std::variant<setting::Title, setting::Theme, setting::Canvas,
                                  setting::Orient, setting::Display, AspectOption>;

// --- Shared steps and checks -----------------------------------------------------------

// Records `key` → `span`, or raises a duplicate setting (at Whole) pointing at the first.
void register_setting(Diagnostics& diagnostics, const SettingKey& key, Span span);

// Applies a kinds or orb option to `options`, raising its faults into `diagnostics`.
void set_aspect_option(Diagnostics& diagnostics, AspectOptions& options, const AspectOption& option,
                       Span span);

// A chart id: an ASCII letter, then ASCII letters, digits or "_", and not a reserved word.
std::expected<void, fault::InvalidChartName> check_chart_id(std::string_view text);

// An orb in decimal degrees from 0 to 15 inclusive ("7.5", "007", "15.000"; not "15.5",
// "+3", "3.", ".5", "1e1"). The refusal carries no kind; the caller adds it.
std::expected<void, fault::OrbOutOfRange> check_orb(std::string_view text);

// "#" and six hexadecimal digits of either case.
bool is_hex_colour(std::string_view text);

// A body by its name or its three-letter code, without regard to ASCII case.
std::optional<ChartBody> body_by_name(std::string_view text);

// --- Builders --------------------------------------------------------------------------

class ChartBuilder;
struct BuildSteps;  // the steps of build_chart (build.cpp)

class WheelBuilder {
 public:
  // Made by ChartBuilder::declare_wheel.
  WheelBuilder(std::string name, std::optional<std::string> title, Span span, bool named);

  void place_point(const ChartPoint& point, std::optional<Longitude> longitude, bool retrograde,
                   Span span);
  void set_wheel_property(const WheelProperty& property, Span span);

  const WheelSpec& spec() const { return spec_; }
  // The cusp stored for house 1 to 6, if any (nothing for other numbers).
  const std::optional<Longitude>* stored_cusp(std::uint8_t house) const;

 private:
  friend class ChartBuilder;
  friend struct BuildSteps;

  struct Declared {
    bool declared = false;
    Span span = 0;
  };
  void place_house(std::uint8_t house, std::optional<Longitude> longitude, bool retrograde,
                   Span span);

  std::array<Declared, 6> house_declared_{};
  std::array<std::optional<Longitude>, 6> house_cusps_{};
  bool any_house_declared_ = false;
  Span latest_house_span_ = 0;
  std::uint8_t last_stored_house_ = 0;  // 0: none stored yet
  bool order_fault_reported_ = false;
  std::array<Declared, 2> angle_declared_{};
  std::array<Declared, BODY_COUNT> body_declared_{};
  WheelSpec spec_;
  Diagnostics diagnostics_;
  Span span_ = 0;
  bool named_ = false;
  bool has_ascendant_ = false;
};

class LayerBuilder {
 public:
  LayerBuilder() = default;  // made by ChartBuilder::declare_layer

  void set_layer_mode(LayerMode mode, Span span);
  void set_aspect_option(const AspectOption& option, Span span);
  // Only recorded here; build_chart checks the line.
  void add_aspect_line(ChartBody from, AspectKind kind, ChartBody to, Span span);

  bool resolved() const { return resolved_; }
  std::uint64_t wheel_a() const { return wheel_a_; }
  std::uint64_t wheel_b() const { return wheel_b_; }

 private:
  friend class ChartBuilder;
  friend struct BuildSteps;

  struct ManualLine {
    ChartBody from;
    AspectKind kind;
    ChartBody to;
    Span span;
  };
  Diagnostics diagnostics_;
  AspectOptions options_;
  std::vector<ManualLine> lines_;
  std::optional<LayerMode> mode_;
  std::uint64_t wheel_a_ = 0;
  std::uint64_t wheel_b_ = 0;
  bool resolved_ = false;
};

class ChartBuilder {
 public:
  // `span` locates the fault "at least one wheel is required".
  explicit ChartBuilder(Span span);

  void apply_chart_setting(const ChartSetting& setting, Span span);

  // Declares the next wheel; the result is its index. Declare its content on wheel(index).
  std::size_t declare_wheel(std::optional<std::string_view> id, std::optional<std::string> title,
                            Span span);
  WheelBuilder& wheel(std::size_t index) { return wheels_[index]; }
  std::size_t wheel_count() const { return wheels_.size(); }

  // Declares an aspect layer between the wheels with these ids (one id: a wheel with
  // itself). The reference stays valid until the next declare_layer.
  LayerBuilder& declare_layer(std::string_view first, std::optional<std::string_view> second,
                              Span span);
  LayerBuilder& layer(std::size_t index) { return layers_[index]; }
  std::size_t layer_count() const { return layers_.size(); }

  // The wheel index of a chart id; faults at `field` into the chart's diagnostics.
  std::optional<std::size_t> resolve_chart_ref(std::string_view id, PathField field, Span span);

 private:
  friend std::expected<ChartSpec, std::vector<BuilderError>> build_chart(ChartBuilder builder);
  friend struct BuildSteps;

  struct OrientationTarget {
    std::optional<std::string> id;
    Span span;
    bool first;
  };
  struct RegisteredId {
    std::size_t wheel;
    Span span;
  };
  struct RegisteredPair {
    std::pair<std::size_t, std::size_t> declared;  // (first wheel, second wheel)
    Span span;
  };

  ChartOrientation orientation_;
  std::optional<std::string> title_, theme_, canvas_;
  AspectOptions options_;
  VisibilityRow visibility_;
  Diagnostics diagnostics_;
  std::vector<OrientationTarget> orientation_targets_;
  std::vector<WheelBuilder> wheels_;
  std::vector<LayerBuilder> layers_;
  Span span_;
  std::map<std::string, RegisteredId> chart_ids_;
  std::map<std::pair<std::size_t, std::size_t>, RegisteredPair> pairs_;
  bool some_wheel_unnamed_ = false;
};

// Consumes the builder: the ChartSpec (with its aspects computed) when nothing is wrong,
// else every fault: chart-level faults in declaration order, then "at least one wheel is
// required" and orientation faults, then each wheel's, then each layer's.
std::expected<ChartSpec, std::vector<BuilderError>> build_chart(ChartBuilder builder);

}  // namespace tellavor::chart
