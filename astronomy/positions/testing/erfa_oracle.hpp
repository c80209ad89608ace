// Test-only oracle: the engine's pipelines rebuilt from ERFA (liberfa)
// routines: apparent places from the same ephemeris states (eraLd with the
// engine's limiter, eraAb, eraLtpb, eraNut00a, eraNumat) and Placidus houses
// (eraS06, eraEors, eraEra00, fixed-point semi-arcs). Include from tests only.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "astronomy/ephemeris_file/compact.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy::testing {

inline constexpr double C_KM_PER_DAY = 299792.458 * 86400.0;

// The ecliptic-of-date frame by ERFA at TT: NPB and the true obliquity.
inline void erfa_true_frame(double tt, double npb[3][3], double& eps) {
  const double epj = 2000.0 + (tt - 2451545.0) / 365.25;
  double rpb[3][3], peq[3], pec[3], x[3], dpsi, deps, rn[3][3];
  eraLtpb(epj, rpb);
  eraLtpequ(epj, peq);
  eraLtpecl(epj, pec);
  eraPxp(peq, pec, x);
  const double epsa = std::atan2(eraPm(x), eraPdp(peq, pec));
  eraNut00a(tt, 0.0, &dpsi, &deps);
  eraNumat(epsa, dpsi, deps, rn);
  eraRxr(rn, rpb, npb);
  eps = epsa + deps;
}

// Lon/lat (degrees) and distance (AU) by ERFA's routines for the same states.
struct Reference {
  double lon, lat, distance;
};

inline Reference erfa_place(const EphemerisSource& src, std::int32_t naif, double tt) {
  const double tdb = tt + tdb_minus_tt(tt) / 86400.0;
  const StateVector earth = *src.state(399, tdb);
  const StateVector sun = *src.state(10, tdb);
  double tau = 0, r[3] = {};
  for (int k = 0; k < 20; ++k) {
    const StateVector s = *src.state(naif, tdb - tau);
    const double delta = ((tdb - (tdb - tau)) - tau) * 86400.0;
    for (int i = 0; i < 3; ++i) r[i] = s.position[i] + s.velocity[i] * delta - earth.position[i];
    const double next = eraPm(r) / C_KM_PER_DAY;
    if (std::fabs(next - tau) <= 1e-12) break;
    tau = next;
  }
  double e[3], eh[3], em, p[3], rl;
  for (int i = 0; i < 3; ++i) e[i] = earth.position[i] - sun.position[i];
  eraPn(e, &em, eh);
  em /= 149597870.7;
  eraPn(r, &rl, p);
  if (naif != 10) {
    double q[3], qh[3], ql, p1[3], pl;
    for (int i = 0; i < 3; ++i) q[i] = r[i] + e[i];
    eraPn(q, &ql, qh);
    const double half = (std::asin(std::fmin(695700.0 / (em * 149597870.7), 1.0)) +
                         std::asin(std::fmin(695700.0 / ql, 1.0))) / 2;
    const double dlim = 2 * std::sin(half) * std::sin(half);
    eraLd(1.0, p, qh, eh, em, dlim, p1);
    eraPn(p1, &pl, p);
  }
  double v[3], pa[3];
  for (int i = 0; i < 3; ++i) v[i] = earth.velocity[i] / 299792.458;
  eraAb(p, v, em, std::sqrt(1 - eraPdp(v, v)), pa);

  double m[3][3], eps, out[3];
  erfa_true_frame(tt, m, eps);
  eraRx(eps, m);
  eraRxp(m, pa, out);
  double lon, lat;
  eraC2s(out, &lon, &lat);
  return {eraAnp(lon) * 57.29577951308232, lat * 57.29577951308232, rl / 149597870.7};
}

// Placidus cusps in degrees (house 1 first, not reduced) at UT1 `ut`, TT `tt`.
inline void erfa_placidus(double ut, double tt, double lat_deg, double lon_deg, double out[12]) {
  double npb[3][3], eps;
  erfa_true_frame(tt, npb, eps);
  const double s = eraS06(tt, 0.0, npb[2][0], npb[2][1]);
  const double gast = eraAnp(eraEra00(ut, 0.0) - eraEors(npb, s));
  const double ramc = gast + lon_deg * ERFA_DD2R, phi = lat_deg * ERFA_DD2R;
  double want[12];
  want[9] = std::atan2(std::sin(ramc), std::cos(ramc) * std::cos(eps));
  want[0] = std::atan2(std::cos(ramc),
                       -(std::sin(ramc) * std::cos(eps) + std::tan(phi) * std::sin(eps)));
  for (int cusp : {11, 12, 8, 9}) {
    const double f = (cusp - 10) / 3.0;
    double k = f * ERFA_DPI / 2;
    for (int it = 0; it < 500; ++it)
      k = 0.5 * k + 0.5 * f * std::acos(-std::tan(eps) * std::tan(phi) * std::sin(ramc + k));
    want[cusp - 1] = std::atan2(std::sin(ramc + k), std::cos(ramc + k) * std::cos(eps));
  }
  const int opposite[6] = {8, 9, 10, 11, 12, 1};
  for (int h = 2; h <= 7; ++h) want[h - 1] = want[opposite[h - 2] - 1] + ERFA_DPI;
  for (int i = 0; i < 12; ++i) out[i] = want[i] * ERFA_DR2D;
}

}  // namespace tellavor::astronomy::testing
