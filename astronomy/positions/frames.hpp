// Rotations from the ICRF axes of the ephemeris to the true equator and
// equinox of date and to the true ecliptic of date: long-term precession of
// Vondrak, Capitaine & Wallace (2011) with the IERS 2010 frame bias, and the
// IAU 2000A nutation. Angles in radians; T in Julian centuries of TT from J2000.
#pragma once

#include <array>
#include <expected>

#include "astronomy/positions/error.hpp"

namespace tellavor::astronomy {

// 3x3 rotation stored by rows; M turns a column vector p of the source frame
// into M p in the target frame.
using Matrix3 = std::array<std::array<double, 3>, 3>;

// Frame bias angles (radians): -0.016617", -0.0068192", -0.0146".
inline constexpr double FRAME_BIAS_DX = -8.056148938997159e-8;
inline constexpr double FRAME_BIAS_DE = -3.3060414542221477e-8;
inline constexpr double FRAME_BIAS_DR = -7.078279744199226e-8;

// Precession-bias matrix from ICRF to the mean equator and equinox of date,
// and the mean obliquity of date (the angle between the two poles).
struct Precession {
  Matrix3 pb;
  double eps_a;
};

// Nutation in longitude and in obliquity.
struct Nutation {
  double dpsi;
  double deps;
};

// Matrix from ICRF to the true equator and equinox of date, true obliquity.
struct TrueFrame {
  Matrix3 npb;
  double eps;
};

Precession long_term_precession(double t) noexcept;

// IAU 2000A (MHB2000) nutation: 678 luni-solar and 687 planetary terms,
// summed from the last row to the first into one pair of totals.
Nutation nutation_iau2000a(double t) noexcept;

// The nutation at t and at the four instants tk of a speed's central
// difference, t + h, t - h, t + 2h and t - 2h as the instants round them (in
// centuries): the centre by the series, the others by angle addition from the
// centre's sines and cosines, each term advanced by its argument's step. For
// h up to 1/8 day they agree with nutation_iau2000a(tk[k]) within 1e-17 rad.
struct NutationAround {
  Nutation centre;
  std::array<Nutation, 4> near;
};
NutationAround nutation_iau2000a_around(double t, const std::array<double, 4>& tk) noexcept;

TrueFrame apply_nutation(const Matrix3& pb, double eps_a, double dpsi, double deps) noexcept;

// R1(eps) NPB: from ICRF to the true ecliptic and equinox of date.
Matrix3 ecliptic_of_date_matrix(const Matrix3& pb, double eps_a, double dpsi,
                                double deps) noexcept;

// Checks the instants (jd_ut finite in [1721057.5, 2561482.5), jd_tt finite,
// |jd_tt - jd_ut| < 1 day) and returns the true-of-date frame at jd_tt.
std::expected<TrueFrame, AstronomyError> true_of_date_frame(double jd_ut, double jd_tt) noexcept;

// R1(eps) NPB of a true-of-date frame: the last step of ecliptic_of_date_matrix.
Matrix3 rotate_to_ecliptic(const TrueFrame& f) noexcept;

// Everything the engine takes from the frame models at one TT instant:
// precession and nutation evaluated once, and what follows from them.
struct FrameAtInstant {
  Matrix3 ecliptic;  // ecliptic_of_date_matrix
  Matrix3 npb;       // apply_nutation
  double eps;        // true obliquity
  double dpsi;       // nutation in longitude (the mean node needs it)
};
FrameAtInstant frame_at_instant(double jd_tt) noexcept;

// frame_at_instant at jd_tt, jd_tt + h, jd_tt - h, jd_tt + 2h and jd_tt - 2h
// (the instants of a speed's central difference), the nutation of the last
// four from the first's by nutation_iau2000a_around.
std::array<FrameAtInstant, 5> frames_for_speed(double jd_tt, double h) noexcept;

}  // namespace tellavor::astronomy
