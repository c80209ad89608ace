// Long-term precession (Vondrak, Capitaine & Wallace 2011, in the form of the
// SOFA routines iauLtpecl, iauLtpequ, iauLtp and iauLtpb), nutation applied as
// R1(-eps) R3(-dpsi) R1(eps_A), and the rotation to the ecliptic of date.
#include "astronomy/positions/frames.hpp"

#include <cmath>
#include <numbers>

#include "astronomy/positions/series.hpp"

namespace tellavor::astronomy {
namespace {

// Builds the rotations from one time argument t in Julian centuries of TT from J2000. Two pole
// vectors give the precession-bias matrix and the mean obliquity, apply_nutation multiplies the
// nutation on from the left, and rotate_to_ecliptic turns the result about its x axis by the true
// obliquity. true_of_date_frame checks its instants before running the first two steps, while
// frame_at_instant and frames_for_speed run all of them without checks.
constexpr double ARCSEC_TO_RAD = 4.84813681109536e-6;
// Obliquity of J2000 used by the pole series: 84381.406".
constexpr double COS_EPS0 = 0.9174821430652418;
constexpr double SIN_EPS0 = 0.397776969112606;

using Vec3 = std::array<double, 3>;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Sums a pole series: periodic terms, then the cubic, in arcseconds.
template <std::size_t N>
void pole_series(double t, const std::array<PoleTerm, N>& periodic, const PolePolynomial& poly,
                 double& a, double& b) {
  a = 0;
  b = 0;
  // Periods are in centuries like t, so w / period is a phase in radians: a period of 400 at t = 1
  // gives about 0.0157.
  const double w = 2 * std::numbers::pi * t;
  for (const PoleTerm& term : periodic) {
    const double arg = w / term.period;
    const double s = std::sin(arg);
    const double c = std::cos(arg);
    a += c * term.a_cos + s * term.a_sin;
    b += c * term.b_cos + s * term.b_sin;
  }
  double p = 1;
  for (int k = 0; k < 4; ++k) {
    a += poly.a[k] * p;
    b += poly.b[k] * p;
    p *= t;
  }
}

// Unit vector of the ecliptic pole of date, in ICRF-aligned J2000 equatorial axes.
Vec3 ecliptic_pole(double t) {
  double p, q;
  pole_series(t, ECLIPTIC_POLE_PERIODIC, ECLIPTIC_POLE_POLYNOMIAL, p, q);
  p *= ARCSEC_TO_RAD;
  q *= ARCSEC_TO_RAD;
  double w = 1 - p * p - q * q;
  // The third component follows from unit length, taking the positive root. The clamp keeps sqrt
  // from returning NaN if p and q together exceed length 1.
  w = w < 0 ? 0 : std::sqrt(w);
  // Turns (p, -q, w) from ecliptic to equatorial axes about x by the J2000 obliquity; p = q = 0
  // gives (0, -SIN_EPS0, COS_EPS0).
  return {p, -q * COS_EPS0 - w * SIN_EPS0, -q * SIN_EPS0 + w * COS_EPS0};
}

// Unit vector of the equator pole of date.
Vec3 equator_pole(double t) {
  double x, y;
  pole_series(t, EQUATOR_POLE_PERIODIC, EQUATOR_POLE_POLYNOMIAL, x, y);
  x *= ARCSEC_TO_RAD;
  y *= ARCSEC_TO_RAD;
  const double w = 1 - x * x - y * y;
  return {x, y, w < 0 ? 0 : std::sqrt(w)};
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double w = 0;
      for (int k = 0; k < 3; ++k) w += a[i][k] * b[k][j];
      r[i][j] = w;
    }
  return r;
}

}  // namespace

Precession long_term_precession(double t) noexcept {
  const Vec3 peq = equator_pole(t);
  const Vec3 pec = ecliptic_pole(t);
  // The cross product of the poles points to the equinox. Its length is the sine of the angle
  // between them and the dot product the cosine, so atan2 yields the obliquity; the length must be
  // taken before eqx is normalised.
  Vec3 eqx = cross(peq, pec);
  const double s = norm(eqx);
  const double eps_a = std::atan2(s, dot(peq, pec));
  const double inv = 1.0 / s;  // as a unit vector is formed in SOFA's iauPn
  for (double& v : eqx) v *= inv;
  // Completes the right-handed triad; equinox, mid and pole become the rows of the matrix.
  const Vec3 mid = cross(peq, eqx);
  const Matrix3 p{eqx, mid, peq};

  Precession out{};
  for (int i = 0; i < 3; ++i) {
    // Product of p and the first-order bias matrix, written out. The bias diagonal is exactly 1,
    // so the rows are orthonormal only up to the squares of the bias angles, about 1e-14.
    out.pb[i][0] = p[i][0] - p[i][1] * FRAME_BIAS_DR + p[i][2] * FRAME_BIAS_DX;
    out.pb[i][1] = p[i][0] * FRAME_BIAS_DR + p[i][1] + p[i][2] * FRAME_BIAS_DE;
    out.pb[i][2] = -p[i][0] * FRAME_BIAS_DX - p[i][1] * FRAME_BIAS_DE + p[i][2];
  }
  out.eps_a = eps_a;
  return out;
}

TrueFrame apply_nutation(const Matrix3& pb, double eps_a, double dpsi, double deps) noexcept {
  const double eps = eps_a + deps;
  const double sp = std::sin(dpsi), cp = std::cos(dpsi);
  const double se = std::sin(eps), ce = std::cos(eps);
  const double sa = std::sin(eps_a), ca = std::cos(eps_a);
  // With dpsi = deps = 0 the sines and cosines of eps and eps_a coincide and this reduces to the
  // identity.
  const Matrix3 n{{
      {cp, -sp * ca, -sp * sa},
      {sp * ce, cp * ca * ce + sa * se, cp * sa * ce - ca * se},
      {sp * se, cp * ca * se - sa * ce, cp * sa * se + ca * ce},
  }};
  return {multiply(n, pb), eps};
}

Matrix3 ecliptic_of_date_matrix(const Matrix3& pb, double eps_a, double dpsi,
                                double deps) noexcept {
  return rotate_to_ecliptic(apply_nutation(pb, eps_a, dpsi, deps));
}

Matrix3 rotate_to_ecliptic(const TrueFrame& f) noexcept {
  const double s = std::sin(f.eps), c = std::cos(f.eps);
  Matrix3 m{};
  // A turn about x leaves the equinox row unchanged.
  m[0] = f.npb[0];
  for (int j = 0; j < 3; ++j) {
    m[1][j] = c * f.npb[1][j] + s * f.npb[2][j];
    m[2][j] = -s * f.npb[1][j] + c * f.npb[2][j];
  }
  return m;
}

std::expected<TrueFrame, AstronomyError> true_of_date_frame(double jd_ut, double jd_tt) noexcept {
  // jd_ut serves only this check; the frame is evaluated at jd_tt. A difference of exactly one day
  // is refused.
  if (!std::isfinite(jd_ut) || jd_ut < 1721057.5 || jd_ut >= 2561482.5 || !std::isfinite(jd_tt) ||
      !(std::fabs(jd_tt - jd_ut) < 1.0))
    return std::unexpected(AstronomyError::invalid_input());
  const double t = (jd_tt - 2451545.0) / 36525.0;
  const Precession p = long_term_precession(t);
  const Nutation n = nutation_iau2000a(t);
  return apply_nutation(p.pb, p.eps_a, n.dpsi, n.deps);
}

namespace {

double centuries(double jd_tt) { return (jd_tt - 2451545.0) / 36525.0; }

FrameAtInstant frame_with(double t, const Nutation& n) {
  const Precession p = long_term_precession(t);
  const TrueFrame f = apply_nutation(p.pb, p.eps_a, n.dpsi, n.deps);
  return {rotate_to_ecliptic(f), f.npb, f.eps, n.dpsi};
}

}  // namespace

FrameAtInstant frame_at_instant(double jd_tt) noexcept {
  const double t = centuries(jd_tt);
  return frame_with(t, nutation_iau2000a(t));
}

std::array<FrameAtInstant, 5> frames_for_speed(double jd_tt, double h) noexcept {
  const double t = centuries(jd_tt);
  // Each instant is rounded as a Julian day before conversion, so tk[k] equals the t that
  // frame_at_instant would use for that day.
  const std::array<double, 4> tk = {centuries(jd_tt + h), centuries(jd_tt - h), centuries(jd_tt + 2 * h),
                                    centuries(jd_tt - 2 * h)};
  const NutationAround n = nutation_iau2000a_around(t, tk);
  std::array<FrameAtInstant, 5> out;
  out[0] = frame_with(t, n.centre);
  // Only the nutation is taken from the centre; precession is evaluated afresh at each instant.
  // Slot k + 1 holds tk[k], the order callers rely on.
  for (std::size_t k = 0; k < 4; ++k) out[k + 1] = frame_with(tk[k], n.near[k]);
  return out;
}

}  // namespace tellavor::astronomy
