// CIO locator (IERS Conventions 2010 table 5.2d, iauS06 form), equation of
// the origins (iauEors) and Earth rotation angle (IERS 2010, eq. 5.15).
#include "astronomy/houses/sidereal.hpp"

#include <cmath>
#include <numbers>

#include "astronomy/positions/series.hpp"

namespace tellavor::astronomy {
namespace {

constexpr double TWO_PI = 6.283185307179586476925287;
constexpr double ARCSEC_TO_RAD = 4.84813681109536e-6;
constexpr double TURN_ARCSEC = 1296000.0;

// The quartic is summed in Horner form, and whole turns come off while the value is still in
// arcseconds, so the sines below get small angles. fmod keeps the sign of its input, so the result
// can be negative, which sin and cos accept.
double arcsec_argument(double t, double c0, double c1, double c2, double c3, double c4) {
  return std::fmod(c0 + t * (c1 + t * (c2 + t * (c3 + t * c4))), TURN_ARCSEC) * ARCSEC_TO_RAD;
}

}  // namespace

double cio_locator_s06(double t, double x, double y) noexcept {
  // The order must match the multipliers term.n[j] in the sum below. The last entry grows slowly
  // from zero and needs no reduction by turns.
  const double fa[8] = {
      arcsec_argument(t, 485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447),
      arcsec_argument(t, 1287104.793048, 129596581.0481, -0.5532, 0.000136, -0.00001149),
      arcsec_argument(t, 335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417),
      arcsec_argument(t, 1072260.703692, 1602961601.209, -6.3706, 0.006593, -0.00003169),
      arcsec_argument(t, 450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939),
      std::fmod(3.176146697 + 1021.3285546211 * t, TWO_PI),
      std::fmod(1.753470314 + 628.3075849991 * t, TWO_PI),
      (0.02438175 + 0.00000538691 * t) * t,
  };
  double w[6];
  for (int k = 0; k < 6; ++k) w[k] = CIO_POLYNOMIAL[static_cast<std::size_t>(k)];
  for (std::size_t i = CIO_SERIES.size(); i-- > 0;) {
    const CioTerm& term = CIO_SERIES[i];
    double a = 0;
    for (int j = 0; j < 8; ++j) a += static_cast<double>(term.n[j]) * fa[j];
    // term.power is the power of t this term belongs to and must stay within 0 to 5.
    w[term.power] += term.s * std::sin(a) + term.c * std::cos(a);
  }
  // The series yields s + XY/2 in arcseconds, so the product, already in radians, comes off after
  // the conversion.
  return (w[0] + (w[1] + (w[2] + (w[3] + (w[4] + w[5] * t) * t) * t) * t) * t) * ARCSEC_TO_RAD -
         x * y / 2.0;
}

double equation_of_origins(const Matrix3& npb, double s) noexcept {
  const double x = npb[2][0];
  const double y = npb[2][1];
  const double ax = x / (1.0 + npb[2][2]);
  const double xs = 1.0 - ax * x;
  const double ys = -ax * y;
  const double zs = -x;
  // p and q are the components of (xs, ys, zs) along the first two rows. An identity matrix gives
  // p = 1 and q = 0, which returns s unchanged.
  const double p = npb[0][0] * xs + npb[0][1] * ys + npb[0][2] * zs;
  const double q = npb[1][0] * xs + npb[1][1] * ys + npb[1][2] * zs;
  return s - std::atan2(q, p);
}

double earth_rotation_angle(double jd_ut) noexcept {
  const double du = jd_ut - 2451545.0;
  // Whole days add whole turns, so only the day fraction of du joins the small daily excess; this
  // preserves digits.
  double f = std::fmod(du * 0.00273781191135448 + (du - std::trunc(du) + 0.779057273264), 1.0);
  // fmod follows the sign of its input: du = -0.9 gives about -0.1234, lifted to 0.8766.
  if (f < 0) f += 1.0;
  return 2 * std::numbers::pi * f;
}

double greenwich_apparent_sidereal_time(double jd_ut, double jd_tt, const Matrix3& npb) noexcept {
  const double t = (jd_tt - 2451545.0) / 36525.0;
  const double s = cio_locator_s06(t, npb[2][0], npb[2][1]);
  const double eo = equation_of_origins(npb, s);
  double gast = std::fmod(earth_rotation_angle(jd_ut) - eo, TWO_PI);
  if (gast < 0) gast += TWO_PI;
  return gast;
}

}  // namespace tellavor::astronomy
