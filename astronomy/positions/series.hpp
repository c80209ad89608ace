// Constant series of the precession-nutation and CIO models, generated at build
// time from the CSV tables in data/astronomy/ (see gen/series_gen.cpp); rows keep
// the published order. Nutation coefficients are in 0.1 microarcsecond, the CIO
// series in arcseconds, the pole series in arcseconds with periods in centuries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tellavor::astronomy {

// IAU 2000A luni-solar term: multipliers of l, l', F, D, Om.
struct LunisolarTerm {
  std::int8_t n[5];
  double s_psi, s_psi_t, c_psi, c_eps, c_eps_t, s_eps;
};

// IAU 2000A planetary term: multipliers of l, F, D, Om, Mercury..Neptune, pA.
struct PlanetaryTerm {
  std::int8_t n[13];
  double s_psi, c_psi, s_eps, c_eps;
};

// IAU 2006 CIO locator term: power of T, multipliers of l, l', F, D, Om, LVe, LE, pA.
struct CioTerm {
  std::int8_t power;
  std::int8_t n[8];
  double s, c;
};

// Long-term precession pole term: with w = 2 pi T / period,
// A += a_cos cos w + a_sin sin w, B += b_cos cos w + b_sin sin w.
struct PoleTerm {
  double period, a_cos, b_cos, a_sin, b_sin;
};

// Cubic polynomial of a pole coordinate pair: a[k], b[k] multiply T^k.
struct PolePolynomial {
  double a[4], b[4];
};

extern const std::array<LunisolarTerm, 678> NUTATION_LUNISOLAR;
extern const std::array<PlanetaryTerm, 687> NUTATION_PLANETARY;
// The nutation multipliers again, one row per fundamental argument and one
// column per term (as doubles, the planetary rows padded with a zero term to
// an even length), so that all arguments of a series build in a few streams.
inline constexpr std::size_t PLANETARY_PADDED_TERMS = 688;
extern const double LUNISOLAR_MULTIPLIERS_BY_ARGUMENT[5][678];
extern const double PLANETARY_MULTIPLIERS_BY_ARGUMENT[13][PLANETARY_PADDED_TERMS];

extern const std::array<CioTerm, 66> CIO_SERIES;
extern const std::array<double, 6> CIO_POLYNOMIAL;  // arcseconds, T^0..T^5
extern const std::array<PoleTerm, 8> ECLIPTIC_POLE_PERIODIC;   // P_A, Q_A
extern const PolePolynomial ECLIPTIC_POLE_POLYNOMIAL;
extern const std::array<PoleTerm, 14> EQUATOR_POLE_PERIODIC;   // X_A, Y_A
extern const PolePolynomial EQUATOR_POLE_POLYNOMIAL;

}  // namespace tellavor::astronomy
