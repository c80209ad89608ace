// Aspect finding on exact arcsecond values. The separation of two longitudes is the
// shorter way round the circle; a kind qualifies when |separation − angle| ≤ orb, so a
// separation exactly at the orb's edge is accepted whatever its decimal expansion.
#include "chart/aspects.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "chart/builder/diagnostics.hpp"

namespace tellavor::chart {
namespace {

// Whole arcseconds with an empty fraction list, so subtracting from it in separation() stays
// exact.
const ExactArcseconds FULL_CIRCLE{{}, FULL_CIRCLE_ARCSECONDS};

ExactArcseconds kind_arcseconds(AspectKind kind) { return ExactArcseconds{{}, kind_angle(kind) * 3600}; }

// The last fallback in orb_for_kind. It returns literals, so the view stays valid after the call.
std::string_view builtin_orb(AspectKind kind) {
  return kind == AspectKind::SemiSextile || kind == AspectKind::Quincunx ? "3" : "10";
}

// "05.50" → "5.5", "10.0" → "10", "0.000" → "0".
std::string normalise_orb(std::string_view text) {
  // Trimming works on views of the two halves and copies only at the end. A missing point gives an
  // empty fraction, and an empty whole part comes back as "0", so ".50" becomes "0.5".
  const auto dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  std::string out = whole.empty() ? std::string("0") : std::string(whole);
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  return out;
}

// Degrees rounded to hundredths from the whole arcseconds: "123.46", "90", "5.5".
std::string separation_text(const ExactArcseconds& separation) {
  // 0.01° is 36 arcseconds, so adding 18 before dividing rounds to the nearest hundredth. The
  // dropped fraction cannot matter, because the rounding threshold falls on a whole arcsecond.
  // Example: 123.456° is 444441.6", 444441 + 18 = 444459, which gives 123 degrees and 46
  // hundredths. Adding before the split also carries into the degrees: 89.999° gives "90".
  const std::uint64_t s = static_cast<std::uint64_t>(separation.arcseconds) + 18;
  const std::uint64_t hundredths = (s / 36) % 100;
  std::string out = std::to_string(s / 3600) + '.';
  out += static_cast<char>('0' + hundredths / 10);
  out += static_cast<char>('0' + hundredths % 10);
  while (out.back() == '0') out.pop_back();
  // The point stops the zero-stripping loop, so zeros of the whole degrees survive: "90.00"
  // becomes "90." and then "90".
  if (out.back() == '.') out.pop_back();
  return out;
}

// An unset list allows every kind, while a list that is set but empty allows none.
bool kind_allowed(const std::optional<std::vector<AspectKind>>& kinds, AspectKind kind) {
  return !kinds || std::find(kinds->begin(), kinds->end(), kind) != kinds->end();
}

// The layer's kinds when set, else the chart's, else none (every kind).
const std::optional<std::vector<AspectKind>>& effective_kinds(const AspectOptions& chart,
                                                              const AspectOptions& layer) {
  // The layer's list replaces the chart's; the two are not intersected. The result refers into one
  // of the arguments, so both must outlive its use.
  return layer.kinds ? layer.kinds : chart.kinds;
}

// Exact values with at most FIXED_PLACES fraction digits are also held as integers in
// units of 10^-FIXED_PLACES arcsecond: 2^32 arcseconds × 10^28 still fits 128 bits. The
// automatic search uses them to avoid digit lists; longer fractions take the digit path.
using Fixed = unsigned __int128;
// 28 is the limit for 128 bits: with 29 places 2^32 × 10^29 is about 4.3e38, above 2^128 at about
// 3.4e38.
constexpr std::size_t FIXED_PLACES = 28;

// 10^k for k = 0 ... FIXED_PLACES.
constexpr std::array<Fixed, FIXED_PLACES + 1> POWERS_OF_TEN = [] {
  std::array<Fixed, FIXED_PLACES + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k <= FIXED_PLACES; ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// Appends the digits to the whole arcseconds, then scales up to the common unit: 5.25" becomes 525
// × 10^26. The size test must come first, since it keeps the power's index from wrapping below
// zero. An empty result sends the caller to choose_exact.
std::optional<Fixed> to_fixed(const ExactArcseconds& v) {
  if (v.fraction.size() > FIXED_PLACES) return std::nullopt;
  Fixed r = v.arcseconds;
  for (std::uint8_t d : v.fraction) r = r * 10 + d;
  return r * POWERS_OF_TEN[FIXED_PLACES - v.fraction.size()];
}

Fixed fixed_from_seconds(std::uint32_t seconds) { return Fixed{seconds} * POWERS_OF_TEN[FIXED_PLACES]; }

// Fixed is unsigned, so the larger value has to come first or the difference would wrap.
Fixed abs_diff(Fixed a, Fixed b) { return a >= b ? a - b : b - a; }

// One aspect kind the layer may use, with its angle and orb in both forms. The angle is whole
// arcseconds and always has a fixed form; orb_fixed is empty when the orb has more than
// FIXED_PLACES fraction digits.
struct Candidate {
  ExactArcseconds angle;
  AspectKind kind;
  ExactArcseconds orb;
  Fixed angle_fixed;
  std::optional<Fixed> orb_fixed;
};

// Index of the chosen candidate, or -1: the smallest deviation within its own orb; on a
// tie the earlier (smaller) angle stays.
int choose_fixed(Fixed a, Fixed b, const std::vector<Candidate>& candidates, Fixed full) {
  // Longitudes 350° and 10° differ by 340°, the other way round is 20°, and the smaller one is the
  // separation.
  const Fixed d = abs_diff(a, b);
  const Fixed other = abs_diff(full, d);
  const Fixed sep = other < d ? other : d;
  int best = -1;
  Fixed best_deviation = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Fixed deviation = abs_diff(sep, candidates[i].angle_fixed);
    // orb_fixed is dereferenced unchecked, so callers must make sure that every candidate has one.
    // The orb test includes equality, while the strict comparison with best_deviation keeps the
    // earlier candidate on a tie.
    if (deviation <= *candidates[i].orb_fixed && (best < 0 || deviation < best_deviation)) {
      best = static_cast<int>(i);
      best_deviation = deviation;
    }
  }
  return best;
}

// An end of a line ordered by wheel index, then body.
using End = std::pair<std::uint64_t, ChartBody>;

// Gives A–B and B–A the same key, so a line drawn backwards between two bodies of one wheel is
// found as a duplicate.
std::pair<End, End> unordered_ends(const AspectEntry& e) {
  const End a{e.wheel_a, e.body_a};
  const End b{e.wheel_b, e.body_b};
  return a < b ? std::pair{a, b} : std::pair{b, a};
}

// The same choice on digit lists, for values with long fractions.
int choose_exact(const ExactArcseconds& a, const ExactArcseconds& b, const std::vector<Candidate>& candidates) {
  const ExactArcseconds sep = separation(a, b);
  int best = -1;
  ExactArcseconds best_deviation;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    ExactArcseconds deviation = abs_difference(sep, candidates[i].angle);
    if (deviation <= candidates[i].orb && (best < 0 || deviation < best_deviation)) {
      best = static_cast<int>(i);
      best_deviation = std::move(deviation);
    }
  }
  return best;
}

}  // namespace

// The first setting found wins: the layer's orb for the kind, the layer's default, the chart's orb
// for the kind, the chart's default, then the built-in one. A layer default of "2" therefore beats
// a chart orb of "8" set for this very kind.
ResolvedOrb orb_for_kind(AspectKind kind, const AspectOptions& chart_options,
                         const AspectOptions& layer_options) {
  std::string_view chosen;
  if (const auto it = layer_options.orbs.find(kind); it != layer_options.orbs.end()) {
    chosen = it->second;
  } else if (layer_options.default_orb) {
    chosen = *layer_options.default_orb;
  } else if (const auto it2 = chart_options.orbs.find(kind); it2 != chart_options.orbs.end()) {
    chosen = it2->second;
  } else if (chart_options.default_orb) {
    chosen = *chart_options.default_orb;
  } else {
    chosen = builtin_orb(kind);
  }
  ResolvedOrb out;
  out.text = normalise_orb(chosen);
  // A text that cannot be converted counts as a zero orb.
  if (auto exact = dms_to_arcseconds({std::string_view(out.text)}, 0)) out.orb = std::move(*exact);
  return out;
}

ExactArcseconds separation(const ExactArcseconds& a, const ExactArcseconds& b) {
  ExactArcseconds d = abs_difference(a, b);
  ExactArcseconds other = abs_difference(FULL_CIRCLE, d);
  return other < d ? other : d;
}

std::expected<void, AspectMismatch> check_manual_aspect(const ExactArcseconds& a,
                                                        const ExactArcseconds& b, AspectKind kind,
                                                        const ResolvedOrb& orb) {
  // The decision uses the exact separation, and the rounded text serves only the message. At
  // 100.001° a 90° kind with orb 10 is refused, although the reported separation reads "100".
  const ExactArcseconds sep = separation(a, b);
  if (abs_difference(sep, kind_arcseconds(kind)) <= orb.orb) return {};
  return std::unexpected(AspectMismatch{separation_text(sep), orb.text});
}

// Returns the manual lines of all layers first, then the automatic finds layer by layer. Manual
// lines are filtered by kind but not tested against an orb here; validate_aspect_layers does that.
std::vector<AspectEntry> compute_aspects(const ChartSpec& chart) {
  std::vector<AspectEntry> out;
  std::uint64_t manual_total = 0;
  // Counts every written line, including those the kind filter drops, so the numbering of
  // automatic lines does not shift with the filter: five lines with two dropped still start it at
  // 5.
  for (const AspectLayer& layer : chart.layers) manual_total += layer.lines.size();

  for (const AspectLayer& layer : chart.layers) {
    // A layer without a mode counts as manual; the automatic pass below skips it, since an empty
    // optional differs from Auto.
    if (layer.mode && *layer.mode != LayerMode::Manual) continue;
    const auto& kinds = effective_kinds(chart.options, layer.options);
    for (const AspectEntry& line : layer.lines) {
      if (kind_allowed(kinds, line.kind)) out.push_back(line);
    }
  }

  const Fixed full = fixed_from_seconds(FULL_CIRCLE_ARCSECONDS);
  std::uint64_t k = 0;
  std::vector<Candidate> candidates;
  for (const AspectLayer& layer : chart.layers) {
    if (layer.mode != LayerMode::Auto) continue;
    const auto& kinds = effective_kinds(chart.options, layer.options);
    candidates.clear();
    bool orbs_fixed = true;
    for (AspectKind kind : ALL_KINDS) {
      if (!kind_allowed(kinds, kind)) continue;
      Candidate c{kind_arcseconds(kind), kind, orb_for_kind(kind, chart.options, layer.options).orb,
                  fixed_from_seconds(kind_angle(kind) * 3600), std::nullopt};
      c.orb_fixed = to_fixed(c.orb);
      // A single orb with too many digits sends every pair of this layer down the digit path,
      // because choose_fixed reads all the fixed orbs.
      orbs_fixed = orbs_fixed && c.orb_fixed.has_value();
      candidates.push_back(std::move(c));
    }
    if (candidates.empty()) continue;

    // The wheels are indexed directly, so both layer indexes must be below chart.wheels.size().
    const auto on_a = first_placements(chart.wheels[layer.wheel_a]);
    const auto on_b = first_placements(chart.wheels[layer.wheel_b]);
    // Each longitude is converted once per layer here, not once per pair in the loops below.
    std::array<std::optional<Fixed>, BODY_COUNT> fixed_a{}, fixed_b{};
    for (std::size_t i = 0; i < BODY_COUNT; ++i) {
      if (on_a[i] != nullptr) fixed_a[i] = to_fixed(on_a[i]->longitude);
      if (on_b[i] != nullptr) fixed_b[i] = to_fixed(on_b[i]->longitude);
    }
    const bool same_wheel = layer.wheel_a == layer.wheel_b;
    for (std::size_t x = 0; x < BODY_COUNT; ++x) {
      if (on_a[x] == nullptr) continue;
      // Within one wheel, starting at x + 1 visits each pair once and never pairs a body with
      // itself: 10 placed bodies give 45 pairs. Between two wheels all combinations count,
      // including the same body on both.
      for (std::size_t y = same_wheel ? x + 1 : 0; y < BODY_COUNT; ++y) {
        if (on_b[y] == nullptr) continue;
        const int best = orbs_fixed && fixed_a[x] && fixed_b[y]
                             ? choose_fixed(*fixed_a[x], *fixed_b[y], candidates, full)
                             : choose_exact(on_a[x]->longitude, on_b[y]->longitude, candidates);
        if (best < 0) continue;
        out.push_back(AspectEntry{layer.wheel_a, ALL_BODIES[x], layer.wheel_b, ALL_BODIES[y],
                                  manual_total + k, candidates[static_cast<std::size_t>(best)].kind});
        // k runs on across layers, so no two automatic lines share a number.
        ++k;
      }
    }
  }
  return out;
}

// Returns the first placement of the body, the same one first_placements picks, so validation and
// search measure the same longitude. On failure it appends a NotPlaced fault and returns null; the
// fault carries the wheel's name only when the index is in range.
const BodyPlacement* resolve_line_endpoint(const ChartSpec& chart, std::uint64_t wheel,
                                           ChartBody body, PathField field, Span location,
                                           std::vector<BuilderError>& faults) {
  std::optional<std::string> name;
  if (wheel < chart.wheels.size()) {
    for (const BodyPlacement& p : chart.wheels[wheel].placements) {
      if (p.body == body) return &p;
    }
    name = chart.wheels[wheel].name;
  }
  faults.push_back(
      BuilderError{FieldRef{field, 0}, std::move(name), fault::NotPlaced{wheel, body}, location});
  return nullptr;
}

std::expected<void, RenderError> validate_aspect_layers(const ChartSpec& chart) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_pairs;
  for (const AspectLayer& layer : chart.layers) {
    // Ordering the two indexes makes layers 0–1 and 1–0 the same pair.
    const std::pair pair{std::min(layer.wheel_a, layer.wheel_b), std::max(layer.wheel_a, layer.wheel_b)};
    if (!seen_pairs.insert(pair).second) return std::unexpected(RenderError{"duplicate aspect layer"});
    for (const AspectEntry& line : layer.lines) {
      if (line.wheel_a != layer.wheel_a || line.wheel_b != layer.wheel_b) {
        return std::unexpected(RenderError{"aspect endpoints must follow layer wheel order"});
      }
    }

    const bool automatic = layer.mode == LayerMode::Auto;
    // Faults are collected per layer but only the first is reported, so the order of the checks
    // below decides which message the user sees. Lines are checked even when the kind filter would
    // drop them.
    std::vector<BuilderError> faults;
    std::map<std::pair<End, End>, Span> used;
    std::map<AspectKind, ResolvedOrb> orbs;
    for (const AspectEntry& line : layer.lines) {
      const Span location = line.sequence;
      if (automatic) {
        faults.push_back(BuilderError{FieldRef{PathField::LineKind, 0}, std::nullopt,
                                      fault::ManualInAutoMode{}, location});
      }
      const BodyPlacement* a =
          resolve_line_endpoint(chart, line.wheel_a, line.body_a, PathField::From, location, faults);
      const BodyPlacement* b =
          resolve_line_endpoint(chart, line.wheel_b, line.body_b, PathField::To, location, faults);
      // This comes after both lookups, so a line joining an unplaced body to itself is reported as
      // not placed.
      if (line.wheel_a == line.wheel_b && line.body_a == line.body_b) {
        faults.push_back(BuilderError{FieldRef{PathField::To, 0}, std::nullopt,
                                      fault::SameEndpoint{line.wheel_a, line.body_a}, location});
        continue;
      }
      if (a == nullptr || b == nullptr || automatic) continue;
      // The key leaves out the kind, so a second line between the same ends is a duplicate even
      // with another aspect. try_emplace keeps the first line's location, which the fault cites.
      if (const auto [it, inserted] = used.try_emplace(unordered_ends(line), location); !inserted) {
        faults.push_back(BuilderError{
            FieldRef{PathField::From, 0}, std::nullopt,
            fault::Duplicate{duplicate_key::AspectPair{line.wheel_a, line.body_a, line.wheel_b, line.body_b},
                             it->second, FieldRef{PathField::From, 0}},
            location});
        continue;
      }
      // Orbs are cached per kind for this layer only, since another layer's options may resolve
      // differently.
      auto orb_it = orbs.find(line.kind);
      if (orb_it == orbs.end()) {
        orb_it = orbs.emplace(line.kind, orb_for_kind(line.kind, chart.options, layer.options)).first;
      }
      if (auto checked = check_manual_aspect(a->longitude, b->longitude, line.kind, orb_it->second);
          !checked) {
        faults.push_back(BuilderError{
            FieldRef{PathField::LineKind, 0}, std::nullopt,
            fault::AngleOutOfOrb{line.kind, line.wheel_a, line.body_a, line.wheel_b, line.body_b,
                                 std::move(checked.error().separation), std::move(checked.error().orb)},
            location});
      }
    }
    // Checked at the end of each layer, so a fault in an earlier layer hides those in later ones.
    if (!faults.empty()) {
      const BuilderError& first = faults.front();
      if (const auto* missing = std::get_if<fault::NotPlaced>(&first.kind)) {
        return std::unexpected(RenderError{"unresolved aspect endpoint '" +
                                           std::string(body_code(missing->body)) + "' on wheel " +
                                           std::to_string(missing->wheel)});
      }
      return std::unexpected(RenderError{fmt_builder_error_kind(first.kind)});
    }
  }
  return {};
}

// Slots are indexed by the body's enum value, and compute_aspects reads slot i as ALL_BODIES[i],
// so that array must follow the enum's order. Unplaced bodies stay null, later placements of a
// body are ignored, and the pointers are valid only while the wheel's placements are unchanged.
std::array<const BodyPlacement*, BODY_COUNT> first_placements(const WheelSpec& wheel) {
  std::array<const BodyPlacement*, BODY_COUNT> out{};
  for (const BodyPlacement& p : wheel.placements) {
    auto& slot = out[static_cast<std::size_t>(p.body)];
    if (slot == nullptr) slot = &p;
  }
  return out;
}

}  // namespace tellavor::chart
