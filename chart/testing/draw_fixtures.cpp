// Fixture charts for drawing tests and benchmarks.
#include "chart/testing/draw_fixtures.hpp"

#include "chart/longitude.hpp"

namespace tellavor::chart::testing {

// Builds chart specifications straight from literal degree texts. lon turns each text into a
// Longitude and falls back to a default ExactArcseconds when the conversion yields no value.
// make_wheel places the bodies and set_cusps then adds houses and angles. The chart functions
// collect wheels first and layers after, since a layer names its wheels by their position in
// chart.wheels, and the same position twice means aspects within one wheel.
Longitude lon(std::string_view degrees) {
  const auto exact = dms_to_arcseconds({degrees}, 0);
  return longitude_from_exact(exact.value_or(ExactArcseconds{}));
}

WheelSpec make_wheel(std::string name, std::initializer_list<BodyAt> bodies) {
  WheelSpec wheel;
  wheel.name = std::move(name);
  for (const BodyAt& b : bodies) {
    BodyPlacement p;
    p.longitude = lon(b.degrees);
    // Read before the push, so the index is the placement's own position: 0 for the first body, 1
    // for the second.
    p.index = wheel.placements.size();
    p.retrograde = b.retrograde;
    p.body = b.body;
    wheel.placements.push_back(std::move(p));
  }
  return wheel;
}

// Fills twelve cusps from six: cusps[i] goes to slot i and its opposite to slot i + 6. An Asc or
// MC already on the wheel is kept and its from_cusps flag left alone, so set given angles before
// the call.
void set_cusps(WheelSpec& wheel, const std::array<std::string_view, 6>& cusps) {
  std::array<Longitude, 12> all;
  for (std::size_t i = 0; i < 6; ++i) {
    all[i] = lon(cusps[i]);
    all[i + 6] = opposite_point(all[i]);
  }
  wheel.cusps = all;
  if (!wheel.asc) {
    wheel.asc = all[0];
    wheel.asc_from_cusps = true;
  }
  if (!wheel.mc) {
    // Slot 9 is cusp 10, the opposite of cusp 4: the natal wheel's 288.9 gives an MC at 108.9.
    wheel.mc = all[9];
    wheel.mc_from_cusps = true;
  }
}

AspectLayer auto_layer(std::uint64_t wheel_a, std::uint64_t wheel_b) {
  AspectLayer layer;
  layer.wheel_a = wheel_a;
  layer.wheel_b = wheel_b;
  layer.mode = LayerMode::Auto;
  return layer;
}

namespace {

WheelSpec natal_wheel(std::string name) {
  using B = ChartBody;
  // The south node is listed by hand, since nothing here derives it: 194.8 is 14.8 plus 180. Move
  // one node and the other must follow.
  WheelSpec w = make_wheel(std::move(name), {
                                                {B::Sun, "123.7583"},
                                                {B::Moon, "245.1"},
                                                {B::Mercury, "110.42", true},
                                                {B::Venus, "150.9"},
                                                {B::Mars, "18.33"},
                                                {B::Jupiter, "300.05"},
                                                {B::Saturn, "330.7", true},
                                                {B::Uranus, "28.6"},
                                                {B::Neptune, "355.2", true},
                                                {B::Pluto, "297.4", true},
                                                {B::NorthNode, "14.8", true},
                                                {B::SouthNode, "194.8", true},
                                                {B::Lilith, "210.3"},
                                            });
  set_cusps(w, {"195.5", "224.2", "255.1", "288.9", "322.4", "352.6"});
  return w;
}

}  // namespace

ChartSpec natal_chart() {
  ChartSpec chart;
  WheelSpec w = natal_wheel("A");
  w.title = "Natal";
  w.house_system = "placidus";
  w.node = "mean";
  w.lilith = "mean";
  chart.wheels.push_back(std::move(w));
  chart.layers.push_back(auto_layer(0, 0));
  chart.display_title = "Natal";
  return chart;
}

WheelSpec second_wheel(std::string name) {
  using B = ChartBody;
  WheelSpec w = make_wheel(std::move(name), {
                                                {B::Sun, "280.25"},
                                                {B::Moon, "61.9"},
                                                {B::Mercury, "265.3"},
                                                {B::Venus, "318.75"},
                                                {B::Mars, "172.4", true},
                                                {B::Jupiter, "93.2", true},
                                                {B::Saturn, "5.5"},
                                                {B::Uranus, "47.1"},
                                                {B::Neptune, "357.3"},
                                                {B::Pluto, "299.9"},
                                                {B::NorthNode, "38.6", true},
                                            });
  set_cusps(w, {"75.25", "98.4", "121.8", "149.6", "182.3", "216.9"});
  return w;
}

namespace {

WheelSpec third_wheel(std::string name) {
  using B = ChartBody;
  // No set_cusps call follows, unlike for the other three wheels, so cusps, Asc and MC keep the
  // values of a new WheelSpec. A chart of three or more wheels therefore mixes wheels with and
  // without assigned houses.
  WheelSpec w = make_wheel(std::move(name), {
                                                {B::Sun, "200.5"},
                                                {B::Moon, "12.75"},
                                                {B::Mercury, "215.2", true},
                                                {B::Venus, "170.05"},
                                                {B::Mars, "88.8"},
                                                {B::Jupiter, "140.3"},
                                                {B::Saturn, "301.6"},
                                            });
  return w;
}

WheelSpec fourth_wheel(std::string name) {
  using B = ChartBody;
  // The Sun repeats the natal wheel's 123.7583, as a solar return requires; change both together.
  WheelSpec w = make_wheel(std::move(name), {
                                                {B::Sun, "123.7583"},
                                                {B::Moon, "330.2"},
                                                {B::Venus, "95.6"},
                                                {B::Mars, "244.9"},
                                            });
  set_cusps(w, {"150.1", "178.6", "207.3", "236.5", "266.2", "297.0"});
  return w;
}

}  // namespace

// The conditions add up rather than exclude each other: n = 3 gives natal, transit and partner.
// Zero still gives one wheel, and anything above 4 gives four.
ChartSpec multi_wheel_chart(std::size_t n) {
  ChartSpec chart;
  chart.wheels.push_back(natal_wheel("NATAL"));
  chart.wheels[0].label = "Natal";
  if (n > 1) {
    chart.wheels.push_back(second_wheel("TRANSIT"));
    chart.wheels.back().label = "Transit";
  }
  if (n > 2) {
    chart.wheels.push_back(third_wheel("PARTNER"));
    chart.wheels.back().title = "Partner";
  }
  if (n > 3) {
    chart.wheels.push_back(fourth_wheel("SOLAR"));
    chart.wheels.back().label = "Solar return";
  }
  chart.layers.push_back(auto_layer(0, 0));
  // Starts at 1 because the pair 0, 0 is already in; three wheels end with 0-0, 0-1 and 0-2.
  for (std::size_t i = 1; i < chart.wheels.size(); ++i) chart.layers.push_back(auto_layer(0, i));
  return chart;
}

}  // namespace tellavor::chart::testing
