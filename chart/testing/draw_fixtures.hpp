// Charts for the drawing tests and benchmarks, made directly as checked
// ChartSpec values (cusps 7-12 derived as the builder does, angles taken from
// cusps 1 and 10 when not given).
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "chart/model.hpp"

namespace tellavor::chart::testing {

// A longitude from a decimal degree text ("123.75").
Longitude lon(std::string_view degrees);

struct BodyAt {
  ChartBody body;
  std::string_view degrees;
  bool retrograde = false;
};

WheelSpec make_wheel(std::string name, std::initializer_list<BodyAt> bodies);

// Cusps 1 to 6 as degree texts; 7 to 12 are their opposite points; an absent
// Asc or MC is taken from cusp 1 or cusp 10.
void set_cusps(WheelSpec& wheel, const std::array<std::string_view, 6>& cusps);

AspectLayer auto_layer(std::uint64_t wheel_a, std::uint64_t wheel_b);

// One wheel, eleven bodies plus Lilith and the south node, Placidus-like cusps,
// an automatic layer on all kinds.
ChartSpec natal_chart();
// A second set of positions (a transit or partner chart) on its own wheel.
WheelSpec second_wheel(std::string name);
// `n` wheels (1 to 4), each with houses, with automatic layers inside the
// first wheel and between it and every other wheel.
ChartSpec multi_wheel_chart(std::size_t n);

}  // namespace tellavor::chart::testing
