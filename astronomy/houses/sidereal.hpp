// Sidereal time for the houses: the IAU 2006 CIO locator s (as the SOFA
// routine iauS06), the equation of the origins (as iauEors) and the Earth
// rotation angle. Radians; T in Julian centuries of TT from J2000.
#pragma once

#include "astronomy/positions/frames.hpp"

namespace tellavor::astronomy {

// CIO locator s, with X = npb[2][0] and Y = npb[2][1] of the true-of-date matrix.
double cio_locator_s06(double t, double x, double y) noexcept;

// Equation of the origins: s - atan2(q, p) of iauEors.
double equation_of_origins(const Matrix3& npb, double s) noexcept;

// Earth rotation angle in [0, 2 pi) at the UT1 Julian day.
double earth_rotation_angle(double jd_ut) noexcept;

// Greenwich apparent sidereal time in [0, 2 pi) from the frame at jd_tt.
double greenwich_apparent_sidereal_time(double jd_ut, double jd_tt, const Matrix3& npb) noexcept;

}  // namespace tellavor::astronomy
