// build_chart: the whole-chart checks (orientation, complete cusps, manual aspect lines),
// the derived cusps and angles, and the gathering of every fault in a fixed order:
// chart level, then wheel by wheel, then layer by layer.
#include <map>

#include "chart/aspects.hpp"
#include "chart/builder/builder.hpp"
#include "chart/builder/field_at.hpp"

namespace tellavor::chart {
namespace {

const BodyPlacement* find_placement(const WheelSpec& wheel, ChartBody body) {
  for (const BodyPlacement& p : wheel.placements) {
    if (p.body == body) return &p;
  }
  return nullptr;
}

}  // namespace

struct BuildSteps {
  // "at least one wheel is required", then each orientation target: its chart id
  // resolved, the first one taken, and the ascendant it needs.
  static void check_orientation(ChartBuilder& builder) {
    Diagnostics& diagnostics = builder.diagnostics_;
    if (builder.wheels_.empty()) {
      diagnostics.raise(fault::NoWheels{}, at(PathField::Whole), builder.span_);
    }
    for (const auto& target : builder.orientation_targets_) {
      std::size_t wheel = 0;
      if (target.id) {
        const auto resolved = builder.resolve_chart_ref(*target.id, PathField::Id, target.span);
        if (!resolved) continue;
        wheel = *resolved;
      }
      if (!target.first) continue;
      builder.orientation_ = ChartOrientation::asc(wheel);
      if (wheel < builder.wheels_.size() && !builder.wheels_[wheel].has_ascendant_) {
        diagnostics.raise(fault::AscendantRequired{builder.wheels_[wheel].spec_.name},
                          at(PathField::Value), target.span);
      }
    }
  }

  // The chart-level fields of the result.
  static ChartSpec chart_fields(ChartBuilder& builder) {
    ChartSpec spec;
    spec.orientation = builder.orientation_;
    spec.title = std::move(builder.title_);
    spec.theme = std::move(builder.theme_);
    spec.canvas = std::move(builder.canvas_);
    spec.options = std::move(builder.options_);
    spec.visibility = builder.visibility_;
    return spec;
  }

  // A wheel's missing cusps among 1 to 6, its cusps 7 to 12 as the opposites of
  // 1 to 6 and its Asc and MC from cusps 1 and 10 when not given; its faults,
  // named after the wheel when it has a name, join `faults`.
  static WheelSpec finish_wheel(WheelBuilder& wheel, std::vector<BuilderError>& faults) {
    if (wheel.any_house_declared_) {
      std::vector<std::uint8_t> missing;
      for (std::uint8_t h = 1; h <= 6; ++h) {
        if (!wheel.house_declared_[h - 1].declared) missing.push_back(h);
      }
      if (!missing.empty()) {
        wheel.diagnostics_.raise(fault::MissingHouseCusps{std::move(missing)}, at(PathField::Whole),
                                 wheel.latest_house_span_);
      }
    }

    WheelSpec& w = wheel.spec_;
    bool complete = !wheel.order_fault_reported_;
    for (const auto& cusp : wheel.house_cusps_) complete = complete && cusp.has_value();
    if (complete) {
      std::array<Longitude, 12> cusps;
      for (std::size_t i = 0; i < 6; ++i) {
        cusps[i] = std::move(*wheel.house_cusps_[i]);
        cusps[i + 6] = opposite_point(cusps[i]);
      }
      w.cusps = std::move(cusps);
      if (!w.asc) {
        w.asc = (*w.cusps)[0];
        w.asc_from_cusps = true;
      }
      if (!w.mc) {
        w.mc = (*w.cusps)[9];
        w.mc_from_cusps = true;
      }
    }

    for (BuilderError& e : wheel.diagnostics_.errors) {
      if (wheel.named_) e.chart = w.name;
      faults.push_back(std::move(e));
    }
    return std::move(w);
  }

  // A layer's manual lines checked against the finished wheels: each end placed,
  // two different ends, no pair twice, the angle within the orb. The lines that
  // pass are kept, numbered after the `kept_before` lines of earlier layers; the
  // layer's faults join `faults`.
  static AspectLayer check_layer(LayerBuilder& layer, const ChartSpec& spec,
                                 std::uint64_t kept_before, std::vector<BuilderError>& faults) {
    Diagnostics& d = layer.diagnostics_;
    const bool automatic = layer.mode_ == LayerMode::Auto;
    const std::uint64_t a = layer.wheel_a_;
    const std::uint64_t b = layer.wheel_b_;
    std::vector<AspectEntry> kept;
    using End = std::pair<std::uint64_t, ChartBody>;
    std::map<std::pair<End, End>, Span> used;

    for (const auto& line : layer.lines_) {
      if (automatic) d.raise(fault::ManualInAutoMode{}, at(PathField::LineKind), line.span);
      if (!layer.resolved_) continue;

      const BodyPlacement* from = find_placement(spec.wheels[a], line.from);
      const BodyPlacement* to = find_placement(spec.wheels[b], line.to);
      if (from == nullptr) {
        d.raise(fault::NotPlaced{a, line.from}, at(PathField::From), line.span);
        d.errors.back().chart = spec.wheels[a].name;
      }
      if (to == nullptr) {
        d.raise(fault::NotPlaced{b, line.to}, at(PathField::To), line.span);
        d.errors.back().chart = spec.wheels[b].name;
      }
      if (line.from == line.to && a == b) {
        d.raise(fault::SameEndpoint{a, line.from}, at(PathField::To), line.span);
        continue;
      }
      if (from == nullptr || to == nullptr || automatic) continue;

      const End end_from{a, line.from};
      const End end_to{b, line.to};
      const auto key = end_from < end_to ? std::pair{end_from, end_to} : std::pair{end_to, end_from};
      if (const auto [it, inserted] = used.try_emplace(key, line.span); !inserted) {
        d.raise(fault::Duplicate{duplicate_key::AspectPair{a, line.from, b, line.to}, it->second,
                                 at(PathField::From)},
                at(PathField::From), line.span);
        continue;
      }
      const ResolvedOrb orb = orb_for_kind(line.kind, spec.options, layer.options_);
      if (auto checked = check_manual_aspect(from->longitude, to->longitude, line.kind, orb); checked) {
        kept.push_back(AspectEntry{a, line.from, b, line.to, kept_before + kept.size(), line.kind});
      } else {
        d.raise(fault::AngleOutOfOrb{line.kind, a, line.from, b, line.to,
                                     std::move(checked.error().separation),
                                     std::move(checked.error().orb)},
                at(PathField::LineKind), line.span);
      }
    }

    for (BuilderError& e : d.errors) faults.push_back(std::move(e));
    return AspectLayer{std::move(kept), std::move(layer.options_), a, b, layer.mode_};
  }
};

std::expected<ChartSpec, std::vector<BuilderError>> build_chart(ChartBuilder builder) {
  BuildSteps::check_orientation(builder);
  ChartSpec spec = BuildSteps::chart_fields(builder);
  std::vector<BuilderError> faults = std::move(builder.diagnostics_.errors);

  for (WheelBuilder& wheel : builder.wheels_) {
    spec.wheels.push_back(BuildSteps::finish_wheel(wheel, faults));
  }
  if (spec.title) {
    spec.display_title = spec.title;
  } else if (spec.wheels.size() == 1) {
    spec.display_title = spec.wheels.front().title;
  }

  std::uint64_t kept_before = 0;
  for (LayerBuilder& layer : builder.layers_) {
    spec.layers.push_back(BuildSteps::check_layer(layer, spec, kept_before, faults));
    kept_before += spec.layers.back().lines.size();
  }

  if (!faults.empty()) return std::unexpected(std::move(faults));
  spec.aspects = compute_aspects(spec);
  return spec;
}

}  // namespace tellavor::chart
