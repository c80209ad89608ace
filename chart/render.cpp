// The render entry: checks, in a fixed order, everything the layout and the
// writer rely on (the caller may have changed the chart after building it),
// then draws a private deep copy with freshly computed aspects.
#include "chart/render.hpp"

#include "chart/aspects.hpp"
#include "chart/builder/builder.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

bool is_positive_integer_text(std::string_view text) {
  if (text.empty()) return false;
  bool non_zero = false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    if (ch != '0') non_zero = true;
  }
  return non_zero;
}

bool options_orbs_valid(const AspectOptions& options) {
  if (options.default_orb && !check_orb(*options.default_orb)) return false;
  for (const auto& [kind, text] : options.orbs) {  // ascending kind order
    if (!check_orb(text)) return false;
  }
  return true;
}

std::unexpected<RenderError> fail(std::string message) {
  return std::unexpected(RenderError{std::move(message)});
}

}  // namespace

std::expected<std::string, RenderError> render_chart(const ChartSpec& chart) {
  const std::size_t wheel_count = chart.wheels.size();
  if (wheel_count < 1 || wheel_count > 4) return fail("expected one to four wheels");

  auto theme = chart.theme ? theme_by_name(std::string_view(*chart.theme))
                           : theme_by_name(std::nullopt);
  if (!theme) return fail(std::move(theme.error()));

  RenderChart work{chart};  // every field is a value: the copy is deep

  if (work.orientation.kind == ChartOrientation::Kind::Asc) {
    const std::uint64_t i = work.orientation.wheel;
    if (i >= wheel_count) return fail("unknown orientation wheel");
    WheelSpec& wheel = work.wheels[i];
    if (!wheel.asc) {
      if (!wheel.cusps) return fail("orient asc requires ASC or H1 in chart '" + wheel.name + "'");
      wheel.asc = (*wheel.cusps)[0];
      wheel.asc_from_cusps = true;
    }
  }

  if (work.canvas && !is_positive_integer_text(*work.canvas)) {
    return fail("canvas must be a positive integer");
  }

  for (const AspectLayer& layer : work.layers) {
    if (layer.wheel_a >= wheel_count || layer.wheel_b >= wheel_count) {
      return fail("unknown aspect layer wheel");
    }
  }

  bool orbs_valid = options_orbs_valid(work.options);
  for (const AspectLayer& layer : work.layers) {
    if (!orbs_valid) break;
    orbs_valid = options_orbs_valid(layer.options);
  }
  if (!orbs_valid) return fail("orb must be between 0 and 15 degrees inclusive");

  if (auto valid = validate_aspect_layers(work); !valid) return std::unexpected(valid.error());

  work.aspects = compute_aspects(work);

  return render_svg(work, **theme);
}

}  // namespace tellavor::chart
