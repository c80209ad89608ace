// Aspect finding: the orb of each kind, the check of a manual line, the automatic
// aspects of every automatic layer, and the validation of a chart's layers before it is
// drawn. Separations and orbs are exact arcsecond values; no float decides an aspect.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "chart/builder/diagnostics.hpp"
#include "chart/longitude.hpp"
#include "chart/model.hpp"

namespace tellavor::chart {

// An orb as exact arcseconds with its normalised text ("5.5", "10", "0").
struct ResolvedOrb {
  ExactArcseconds orb;
  std::string text;
};

// The layer's orb for the kind, else its default orb, else the chart's orb for the kind,
// else its default orb, else the built-in orb (3° for SemiSextile and Quincunx, else 10°).
ResolvedOrb orb_for_kind(AspectKind kind, const AspectOptions& chart_options,
                         const AspectOptions& layer_options);

// Why a manual line failed: the separation in degrees to hundredths and the orb text.
struct AspectMismatch {
  std::string separation;
  std::string orb;
  friend bool operator==(const AspectMismatch&, const AspectMismatch&) = default;
};

// Accepts the line when the separation of a and b deviates from the kind's angle by no
// more than the orb (equality accepted).
std::expected<void, AspectMismatch> check_manual_aspect(const ExactArcseconds& a,
                                                        const ExactArcseconds& b, AspectKind kind,
                                                        const ResolvedOrb& orb);

// The separation (0 to 180°) of two exact longitudes.
ExactArcseconds separation(const ExactArcseconds& a, const ExactArcseconds& b);

// Manual lines of manual (or unset) layers kept by the effective kind list, then the
// automatic aspects of every automatic layer, numbered after all manual lines. Every
// automatic layer's wheel indices must be valid.
std::vector<AspectEntry> compute_aspects(const ChartSpec& chart);

// The first placement of each body on a wheel (null where it has none).
std::array<const BodyPlacement*, BODY_COUNT> first_placements(const WheelSpec& wheel);

// The first placement of `body` on wheel `wheel`; when it is missing, appends a NotPlaced
// fault at `field` (From or To) carrying `location` and the wheel's name as chart name.
const BodyPlacement* resolve_line_endpoint(const ChartSpec& chart, std::uint64_t wheel,
                                           ChartBody body, PathField field, Span location,
                                           std::vector<BuilderError>& faults);

// The render entry's check of the layers; the first fault met is the one error.
std::expected<void, RenderError> validate_aspect_layers(const ChartSpec& chart);

}  // namespace tellavor::chart
