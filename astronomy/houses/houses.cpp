// Placidus cusps by bisection on the semi-arc relation, Koch cusps from the
// ascendant of shifted meridians, both on the true ecliptic of date.
#include "astronomy/houses/houses.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "astronomy/houses/sidereal.hpp"
#include "astronomy/positions/debug_text.hpp"

namespace tellavor::astronomy {
namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double PI = std::numbers::pi;

HousesError named(HousesError::Kind kind, std::string_view name) {
  HousesError e;
  e.kind = kind;
  e.name = name;
  return e;
}

HousesError singular(std::string_view name) {
  return named(HousesError::Kind::SingularGeometry, name);
}

// atan2 of two finite arguments that are not both (nearly) zero.
std::expected<double, HousesError> checked_atan2(double y, double x) {
  if (!std::isfinite(y) || !std::isfinite(x) || !(std::hypot(y, x) > 1e-12))
    return std::unexpected(singular("atan2"));
  return std::atan2(y, x);
}

struct Solver {
  double ramc, eps, phi;
  double cos_eps, sin_eps, tan_eps, tan_phi;

  std::expected<double, HousesError> asc(double x) const {
    return checked_atan2(std::cos(x), -std::sin(x) * cos_eps - sin_eps * tan_phi);
  }

  // g(K) = K - F acos(-tan eps tan phi sin(R + K)).
  std::expected<double, HousesError> placidus_g(double k, double f) const {
    const double a = -tan_eps * tan_phi * std::sin(ramc + k);
    if (!std::isfinite(a) || !(std::fabs(a) < 1)) return std::unexpected(singular("semi-arc"));
    return k - f * std::acos(a);
  }

  // The root of g in [lo, hi] by Newton's method, and how far from it a
  // point must lie for the computed g there to have the sign of the true g.
  // With P = tan eps tan phi, |P| < 1 and |F| <= 2/3,
  // g'(K) = 1 - F P cos(R + K) / sqrt(1 - P^2 sin^2(R + K)) >= 1/3, so
  // |g(K)| >= |K - root| / 3. The computed g is off by under
  // E = (|R| + 4) 1e-14 / sqrt(1 - P^2) (some thirty times the rounding of
  // R + K, sin, the product and acos); outside the margin |g| exceeds E.
  // A Newton run that does not settle leaves an infinite margin, and every
  // midpoint is evaluated.
  struct Root {
    double k;
    double margin;
  };
  Root placidus_root(double lo, double hi, double f) const {
    const double p = tan_eps * tan_phi;
    const double e = (std::fabs(ramc) + 4) * 1e-14 / std::sqrt(1 - p * p);
    double k = (lo + hi) * 0.5;
    for (int i = 0; i < 8; ++i) {
      const double x = ramc + k;
      const double sx = std::sin(x);
      const double a = -p * sx;
      if (!std::isfinite(a) || !(std::fabs(a) < 1)) break;
      const double g = k - f * std::acos(a);
      const double slope = 1 - f * p * std::cos(x) / std::sqrt(1 - a * a);
      const double step = g / slope;
      if (!std::isfinite(step)) break;
      k = std::fmin(std::fmax(k - step, lo), hi);
      if (std::fabs(step) <= e) return {k, 3 * (std::fabs(g) + std::fabs(step)) + 6 * e};
    }
    return {k, std::numeric_limits<double>::infinity()};
  }

  std::expected<double, HousesError> placidus_cusp(int c) const {
    const double f = (c - 10) / 3.0;
    const double g = f * PI;
    double lo = std::fmin(g, 0.0);
    double hi = std::fmax(g, 0.0);
    const auto g_lo = placidus_g(lo, f);
    if (!g_lo) return std::unexpected(g_lo.error());
    const auto g_hi = placidus_g(hi, f);
    if (!g_hi) return std::unexpected(g_hi.error());
    if (*g_lo > 0 || *g_hi < 0) return std::unexpected(singular("bracket"));
    const Root root = placidus_root(lo, hi, f);
    constexpr int MAX_MIDPOINTS = 64;
    for (int i = 0; i < MAX_MIDPOINTS; ++i) {
      const double k = (lo + hi) * 0.5;
      // Far from the root the sign of g is that of k - root; g is evaluated
      // only near it, so the midpoints are the ones g itself would choose.
      double gk = k < root.k ? -1.0 : 1.0;
      if (std::fabs(k - root.k) <= root.margin) {
        const auto g = placidus_g(k, f);
        if (!g) return std::unexpected(g.error());
        gk = *g;
      }
      if (gk == 0 || (hi - lo) * RAD_TO_DEG <= 1e-10)
        return checked_atan2(std::sin(ramc + k), std::cos(ramc + k) * cos_eps);
      if (gk < 0)
        lo = k;
      else
        hi = k;
    }
    HousesError e;
    e.kind = HousesError::Kind::NoConvergence;
    e.cusp = c;
    e.iterations = MAX_MIDPOINTS;
    return std::unexpected(e);
  }
};

std::expected<Houses, HousesError> houses_at(double jd_ut, double lat_deg, double lon_deg,
                                             HouseSystem system, InstantMemo* memo) {
  if (!std::isfinite(lat_deg)) return std::unexpected(named(HousesError::Kind::NonFinite, "lat_deg"));
  if (std::fabs(lat_deg) > 90)
    return std::unexpected(named(HousesError::Kind::InvalidSite, "lat_deg"));
  if (!std::isfinite(lon_deg)) return std::unexpected(named(HousesError::Kind::NonFinite, "lon_deg"));
  if (std::fabs(lon_deg) > 180)
    return std::unexpected(named(HousesError::Kind::InvalidSite, "lon_deg"));
  if (!std::isfinite(jd_ut)) return std::unexpected(named(HousesError::Kind::NonFinite, "ut"));
  if (jd_ut < 1721057.5 || jd_ut >= 2561482.5) {
    HousesError e;
    e.kind = HousesError::Kind::Time;
    e.time = TimeError::OutOfRange;
    return std::unexpected(e);
  }
  const double jd_tt = jd_ut + delta_t(jd_ut) / 86400.0;
  TrueFrame frame;
  if (memo) {
    // The same checks as true_of_date_frame, then the memo's evaluation.
    if (!std::isfinite(jd_tt) || !(std::fabs(jd_tt - jd_ut) < 1.0))
      return std::unexpected(singular("frame"));
    const FrameAtInstant f = memo->frame(jd_tt);
    frame = {f.npb, f.eps};
  } else {
    const auto f = true_of_date_frame(jd_ut, jd_tt);
    if (!f) return std::unexpected(singular("frame"));
    frame = *f;
  }
  const double gast = greenwich_apparent_sidereal_time(jd_ut, jd_tt, frame.npb);
  const double ramc = lon_deg * DEG_TO_RAD + gast;
  return house_cusps(ramc, frame.eps, lat_deg, system);
}

}  // namespace

std::string_view debug_name(HouseSystem s) noexcept {
  return s == HouseSystem::Koch ? "Koch" : "Placidus";
}

std::string_view document_name(HouseSystem s) noexcept {
  return s == HouseSystem::Koch ? "koch" : "placidus";
}

std::string debug_form(const HousesError& e) {
  std::string out;
  switch (e.kind) {
    case HousesError::Kind::NonFinite:
    case HousesError::Kind::InvalidSite:
    case HousesError::Kind::SingularGeometry:
      out = e.kind == HousesError::Kind::NonFinite     ? "NonFinite("
            : e.kind == HousesError::Kind::InvalidSite ? "InvalidSite("
                                                       : "SingularGeometry(";
      append_debug_quoted(out, e.name);
      out += ')';
      break;
    case HousesError::Kind::Time:
      out = "Time(";
      out += debug_form(e.time);
      out += ')';
      break;
    case HousesError::Kind::PolarDomain:
      out = "PolarDomain { system: ";
      out += debug_name(e.system);
      out += ", lat_deg: ";
      append_debug_f64(out, e.lat_deg);
      out += ", limit_deg: ";
      append_debug_f64(out, e.limit_deg);
      out += " }";
      break;
    case HousesError::Kind::NoConvergence:
      out = "NoConvergence { cusp: " + std::to_string(e.cusp) +
            ", iterations: " + std::to_string(e.iterations) + " }";
      break;
  }
  return out;
}

std::expected<Houses, HousesError> compute_houses(double jd_ut, double lat_deg, double lon_deg,
                                                  HouseSystem system) noexcept {
  return houses_at(jd_ut, lat_deg, lon_deg, system, nullptr);
}

std::expected<Houses, HousesError> compute_houses(double jd_ut, double lat_deg, double lon_deg,
                                                  HouseSystem system, InstantMemo& memo) noexcept {
  return houses_at(jd_ut, lat_deg, lon_deg, system, &memo);
}

std::expected<Houses, HousesError> house_cusps(double ramc, double eps, double lat_deg,
                                               HouseSystem system) noexcept {
  const double limit = 90 - eps * RAD_TO_DEG;
  if (std::fabs(lat_deg) >= limit) {
    HousesError e;
    e.kind = HousesError::Kind::PolarDomain;
    e.system = system;
    e.lat_deg = lat_deg;
    e.limit_deg = limit;
    return std::unexpected(e);
  }
  const double phi = lat_deg * DEG_TO_RAD;
  const Solver s{ramc, eps, phi, std::cos(eps), std::sin(eps), std::tan(eps), std::tan(phi)};
  const double p = s.tan_eps * s.tan_phi;
  if (!std::isfinite(p) || !(std::fabs(p) < 1)) return std::unexpected(singular("latitude"));

  std::array<double, 12> c{};
  const auto asc = s.asc(ramc);
  if (!asc) return std::unexpected(asc.error());
  const auto mc = checked_atan2(std::sin(ramc), std::cos(ramc) * s.cos_eps);
  if (!mc) return std::unexpected(mc.error());
  c[0] = *asc;
  c[9] = *mc;

  if (system == HouseSystem::Placidus) {
    for (int cusp : {8, 9, 11, 12}) {
      const auto v = s.placidus_cusp(cusp);
      if (!v) return std::unexpected(v.error());
      c[static_cast<std::size_t>(cusp - 1)] = *v;
    }
  } else {
    const double a = -s.tan_eps * s.tan_phi * std::sin(ramc);
    if (!std::isfinite(a) || !(std::fabs(a) < 1)) return std::unexpected(singular("semi-arc"));
    const double d = std::acos(a);
    const double shifts[4] = {-2 * d / 3, -d / 3, d / 3, 2 * d / 3};  // cusps 11, 12, 8, 9
    const int cusps[4] = {11, 12, 8, 9};
    for (int k = 0; k < 4; ++k) {
      const auto v = s.asc(ramc + shifts[k]);
      if (!v) return std::unexpected(v.error());
      c[static_cast<std::size_t>(cusps[k] - 1)] = cusps[k] < 10 ? *v + PI : *v;
    }
  }
  // Houses 2..7 are opposite 8..12 and 1.
  const int opposite[6] = {8, 9, 10, 11, 12, 1};
  for (int h = 2; h <= 7; ++h)
    c[static_cast<std::size_t>(h - 1)] = c[static_cast<std::size_t>(opposite[h - 2] - 1)] + PI;
  return normalize_cusps(system, c);
}

Houses normalize_cusps(HouseSystem system, const std::array<double, 12>& cusps_rad) noexcept {
  Houses h;
  h.system = system;
  for (std::size_t i = 0; i < 12; ++i) {
    double d = std::fmod(cusps_rad[i] * RAD_TO_DEG, 360.0);
    if (d < 0) d += 360.0;
    if (d == 360.0 || d == 0.0) d = 0.0;
    h.cusps[i] = d;
  }
  h.asc = h.cusps[0];
  h.mc = h.cusps[9];
  return h;
}

}  // namespace tellavor::astronomy
