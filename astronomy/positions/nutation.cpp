// IAU 2000A nutation (MHB2000, IERS Conventions 2003 tables 5.3a and 5.3b) in
// the form of the SOFA routine iauNut00a: luni-solar then planetary terms,
// each summed from the last row to the first into one pair of totals, in
// units of 0.1 microarcsecond, then converted to radians.
//
// The 1365 sines and cosines dominate the cost, so they are taken in pairs
// with SSE2 vectors by a kernel of fdlibm's polynomials after a three-part
// Cody-Waite reduction by pi/2. That reduction is taken from the raw
// argument, which is the same angle as the argument reduced modulo 2 pi; the
// totals agree with the platform's fmod, sin and cos to far below 1e-17 rad.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "astronomy/positions/frames.hpp"
#include "astronomy/positions/series.hpp"

namespace tellavor::astronomy {
namespace {

constexpr double TWO_PI = 6.283185307179586476925287;
constexpr double ARCSEC_TO_RAD = 4.84813681109536e-6;
constexpr double TURN_ARCSEC = 1296000.0;
constexpr double UNIT_TO_RAD = ARCSEC_TO_RAD * 1e-7;  // 0.1 microarcsecond

using v2d = double __attribute__((vector_size(16)));
using v2l = std::int64_t __attribute__((vector_size(16)));

inline v2d splat(double x) { return v2d{x, x}; }

inline v2d load(const double* p) {
  v2d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// sin and cos of two angles of moderate size (|x| < 2^20 pi / 2).
inline void sincos2(v2d x, v2d& s_out, v2d& c_out) {
  const v2d magic = splat(6755399441055744.0);  // 1.5 * 2^52: round to nearest integer
  const v2d qm = x * splat(0.63661977236758134308) + magic;
  const v2d q = qm - magic;
  v2l qi;
  std::memcpy(&qi, &qm, sizeof qi);
  // pi/2 in three parts of 33 bits: q * part is exact for the quadrant counts met here.
  v2d r = x - q * splat(1.57079632673412561417e+00);
  r = r - q * splat(6.07710050630396597660e-11);
  r = r - q * splat(2.02226624871116645580e-21);

  const v2d z = r * r;
  const v2d sr = r + (z * r) * (splat(-1.66666666666666324348e-01) +
                                z * (splat(8.33333333332248946124e-03) +
                                     z * (splat(-1.98412698298579493134e-04) +
                                          z * (splat(2.75573137070700676789e-06) +
                                               z * (splat(-2.50507602534068634195e-08) +
                                                    z * splat(1.58969099521155010221e-10))))));
  const v2d rc = z * (splat(4.16666666666666019037e-02) +
                      z * (splat(-1.38888888888741095749e-03) +
                           z * (splat(2.48015872894767294178e-05) +
                                z * (splat(-2.75573143513906633035e-07) +
                                     z * (splat(2.08757232129817482790e-09) +
                                          z * splat(-1.13596475577881948265e-11))))));
  const v2d hz = splat(0.5) * z;
  const v2d w = splat(1.0) - hz;
  const v2d cr = w + (((splat(1.0) - w) - hz) + z * rc);

  // Quadrant n = q mod 4: (sin, cos) = (s, c), (c, -s), (-s, -c), (-c, s).
  // Integer and bit operations only, all of them in SSE2.
  const v2l one = {1, 1};
  const v2l swap = v2l{0, 0} - (qi & one);  // all ones where n is odd
  v2l s_bits, c_bits;
  std::memcpy(&s_bits, &sr, sizeof s_bits);
  std::memcpy(&c_bits, &cr, sizeof c_bits);
  v2l sin_bits = (c_bits & swap) | (s_bits & ~swap);
  v2l cos_bits = (s_bits & swap) | (c_bits & ~swap);
  sin_bits ^= (qi & v2l{2, 2}) << 62;
  cos_bits ^= ((qi + one) & v2l{2, 2}) << 62;
  std::memcpy(&s_out, &sin_bits, sizeof s_out);
  std::memcpy(&c_out, &cos_bits, sizeof c_out);
}

// sin and cos of n angles (n even or not), written to s and c.
void sincos_block(const double* x, double* s, double* c, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    v2d xv, sv, cv;
    std::memcpy(&xv, x + i, sizeof xv);
    sincos2(xv, sv, cv);
    std::memcpy(s + i, &sv, sizeof sv);
    std::memcpy(c + i, &cv, sizeof cv);
  }
  if (i < n) {
    v2d xv = {x[i], 0.0}, sv, cv;
    sincos2(xv, sv, cv);
    s[i] = sv[0];
    c[i] = cv[0];
  }
}

// Luni-solar fundamental argument: arcsecond polynomial reduced to one turn.
double lunisolar_argument(double t, double c0, double c1, double c2, double c3, double c4) {
  return std::fmod(c0 + t * (c1 + t * (c2 + t * (c3 + t * c4))), TURN_ARCSEC) * ARCSEC_TO_RAD;
}

}  // namespace

Nutation nutation_iau2000a(double t) noexcept {
  constexpr std::size_t NLS = NUTATION_LUNISOLAR.size();
  constexpr std::size_t NPL = NUTATION_PLANETARY.size();
  alignas(16) double arg[PLANETARY_PADDED_TERMS];
  alignas(16) double sn[PLANETARY_PADDED_TERMS];
  alignas(16) double cs[PLANETARY_PADDED_TERMS];

  // Luni-solar arguments l, l', F, D, Om.
  const double el = lunisolar_argument(t, 485868.249036, 1717915923.2178, 31.8792, 0.051635,
                                       -0.0002447);
  const double elp = lunisolar_argument(t, 1287104.79305, 129596581.0481, -0.5532, 0.000136,
                                        -0.00001149);
  const double f = lunisolar_argument(t, 335779.526232, 1739527262.8478, -12.7512, -0.001037,
                                      0.00000417);
  const double d = lunisolar_argument(t, 1072260.70369, 1602961601.209, -6.3706, 0.006593,
                                      -0.00003169);
  const double om = lunisolar_argument(t, 450160.398036, -6962890.5431, 7.4722, 0.007702,
                                       -0.00005939);

  // Arguments two terms at a time, each summed in the order l, l', F, D, Om.
  {
    const auto& m = LUNISOLAR_MULTIPLIERS_BY_ARGUMENT;
    for (std::size_t i = 0; i < NLS; i += 2) {
      v2d a = load(&m[0][i]) * splat(el) + load(&m[1][i]) * splat(elp);
      a = a + load(&m[2][i]) * splat(f);
      a = a + load(&m[3][i]) * splat(d);
      a = a + load(&m[4][i]) * splat(om);
      std::memcpy(arg + i, &a, sizeof a);
    }
  }
  sincos_block(arg, sn, cs, NLS);
  double dp = 0, de = 0;
  for (std::size_t i = NLS; i-- > 0;) {
    const LunisolarTerm& x = NUTATION_LUNISOLAR[i];
    dp += (x.s_psi + x.s_psi_t * t) * sn[i] + x.c_psi * cs[i];
    de += (x.c_eps + x.c_eps_t * t) * cs[i] + x.s_eps * sn[i];
  }

  // Planetary arguments (radians).
  const double a[13] = {
      std::fmod(2.35555598 + 8328.6914269554 * t, TWO_PI),   // l
      std::fmod(1.627905234 + 8433.466158131 * t, TWO_PI),   // F
      std::fmod(5.198466741 + 7771.3771468121 * t, TWO_PI),  // D
      std::fmod(2.1824392 - 33.757045 * t, TWO_PI),          // Om
      std::fmod(4.402608842 + 2608.7903141574 * t, TWO_PI),  // Mercury
      std::fmod(3.176146697 + 1021.3285546211 * t, TWO_PI),  // Venus
      std::fmod(1.753470314 + 628.3075849991 * t, TWO_PI),   // Earth
      std::fmod(6.203480913 + 334.06124267 * t, TWO_PI),     // Mars
      std::fmod(0.599546497 + 52.9690962641 * t, TWO_PI),    // Jupiter
      std::fmod(0.874016757 + 21.329910496 * t, TWO_PI),     // Saturn
      std::fmod(5.481293872 + 7.4781598567 * t, TWO_PI),     // Uranus
      std::fmod(5.321159 + 3.8127774 * t, TWO_PI),           // Neptune
      std::fmod((0.02438175 + 0.00000538691 * t) * t, TWO_PI),  // general precession
  };
  // Arguments eight terms at a time (four independent sums hide the adder's
  // latency), each summed over the 13 in table order.
  {
    const auto& m = PLANETARY_MULTIPLIERS_BY_ARGUMENT;
    static_assert(PLANETARY_PADDED_TERMS % 8 == 0);
    for (std::size_t i = 0; i < PLANETARY_PADDED_TERMS; i += 8) {
      v2d s0 = splat(0.0), s1 = s0, s2 = s0, s3 = s0;
      for (int k = 0; k < 13; ++k) {
        const v2d ak = splat(a[k]);
        s0 = s0 + load(&m[k][i]) * ak;
        s1 = s1 + load(&m[k][i + 2]) * ak;
        s2 = s2 + load(&m[k][i + 4]) * ak;
        s3 = s3 + load(&m[k][i + 6]) * ak;
      }
      std::memcpy(arg + i, &s0, sizeof s0);
      std::memcpy(arg + i + 2, &s1, sizeof s1);
      std::memcpy(arg + i + 4, &s2, sizeof s2);
      std::memcpy(arg + i + 6, &s3, sizeof s3);
    }
  }
  sincos_block(arg, sn, cs, NPL);
  for (std::size_t i = NPL; i-- > 0;) {
    const PlanetaryTerm& x = NUTATION_PLANETARY[i];
    dp += x.s_psi * sn[i] + x.c_psi * cs[i];
    de += x.s_eps * sn[i] + x.c_eps * cs[i];
  }
  return {dp * UNIT_TO_RAD, de * UNIT_TO_RAD};
}

}  // namespace tellavor::astronomy
