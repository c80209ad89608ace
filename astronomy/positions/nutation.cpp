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

// Fundamental arguments as the series reduces them at one instant.
void lunisolar_fundamentals(double t, double* out) {  // l, l', F, D, Om
  out[0] = lunisolar_argument(t, 485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447);
  out[1] = lunisolar_argument(t, 1287104.79305, 129596581.0481, -0.5532, 0.000136, -0.00001149);
  out[2] = lunisolar_argument(t, 335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417);
  out[3] = lunisolar_argument(t, 1072260.70369, 1602961601.209, -6.3706, 0.006593, -0.00003169);
  out[4] = lunisolar_argument(t, 450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939);
}

void planetary_fundamentals(double t, double* out) {  // l, F, D, Om, Mercury..Neptune, pA (radians)
  out[0] = std::fmod(2.35555598 + 8328.6914269554 * t, TWO_PI);
  out[1] = std::fmod(1.627905234 + 8433.466158131 * t, TWO_PI);
  out[2] = std::fmod(5.198466741 + 7771.3771468121 * t, TWO_PI);
  out[3] = std::fmod(2.1824392 - 33.757045 * t, TWO_PI);
  out[4] = std::fmod(4.402608842 + 2608.7903141574 * t, TWO_PI);
  out[5] = std::fmod(3.176146697 + 1021.3285546211 * t, TWO_PI);
  out[6] = std::fmod(1.753470314 + 628.3075849991 * t, TWO_PI);
  out[7] = std::fmod(6.203480913 + 334.06124267 * t, TWO_PI);
  out[8] = std::fmod(0.599546497 + 52.9690962641 * t, TWO_PI);
  out[9] = std::fmod(0.874016757 + 21.329910496 * t, TWO_PI);
  out[10] = std::fmod(5.481293872 + 7.4781598567 * t, TWO_PI);
  out[11] = std::fmod(5.321159 + 3.8127774 * t, TWO_PI);
  out[12] = std::fmod((0.02438175 + 0.00000538691 * t) * t, TWO_PI);
}

// The sines and cosines of every term's argument at one instant, and the
// fundamental arguments they were built from.
struct SeriesAngles {
  alignas(16) double ls_sin[PLANETARY_PADDED_TERMS];
  alignas(16) double ls_cos[PLANETARY_PADDED_TERMS];
  alignas(16) double pl_sin[PLANETARY_PADDED_TERMS];
  alignas(16) double pl_cos[PLANETARY_PADDED_TERMS];
  double ls_arg[5];
  double pl_arg[13];
};

// Every luni-solar term's angle from the five arguments, two terms at a time,
// each summed in the order l, l', F, D, Om.
void lunisolar_angles(const double* f, double* arg) {
  const auto& m = LUNISOLAR_MULTIPLIERS_BY_ARGUMENT;
  for (std::size_t i = 0; i < NUTATION_LUNISOLAR.size(); i += 2) {
    v2d a = load(&m[0][i]) * splat(f[0]) + load(&m[1][i]) * splat(f[1]);
    a = a + load(&m[2][i]) * splat(f[2]);
    a = a + load(&m[3][i]) * splat(f[3]);
    a = a + load(&m[4][i]) * splat(f[4]);
    std::memcpy(arg + i, &a, sizeof a);
  }
}

// Every planetary term's angle from the 13 arguments, eight terms at a time
// (four independent sums hide the adder's latency), each summed over the 13
// in table order.
void planetary_angles(const double* a, double* arg) {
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

void series_angles(double t, SeriesAngles& out) {
  alignas(16) double arg[PLANETARY_PADDED_TERMS];
  lunisolar_fundamentals(t, out.ls_arg);
  lunisolar_angles(out.ls_arg, arg);
  sincos_block(arg, out.ls_sin, out.ls_cos, NUTATION_LUNISOLAR.size());
  planetary_fundamentals(t, out.pl_arg);
  planetary_angles(out.pl_arg, arg);
  sincos_block(arg, out.pl_sin, out.pl_cos, NUTATION_PLANETARY.size());
  // The padding term, read with the last one when terms go two at a time.
  static_assert(NUTATION_PLANETARY.size() + 1 == PLANETARY_PADDED_TERMS);
  out.pl_sin[NUTATION_PLANETARY.size()] = 0;
  out.pl_cos[NUTATION_PLANETARY.size()] = 0;
}

// Both series summed from the last row to the first, the luni-solar terms'
// time coefficients taken at t.
Nutation sum_series(double t, const double* ls_sin, const double* ls_cos, const double* pl_sin,
                    const double* pl_cos) {
  double dp = 0, de = 0;
  for (std::size_t i = NUTATION_LUNISOLAR.size(); i-- > 0;) {
    const LunisolarTerm& x = NUTATION_LUNISOLAR[i];
    dp += (x.s_psi + x.s_psi_t * t) * ls_sin[i] + x.c_psi * ls_cos[i];
    de += (x.c_eps + x.c_eps_t * t) * ls_cos[i] + x.s_eps * ls_sin[i];
  }
  for (std::size_t i = NUTATION_PLANETARY.size(); i-- > 0;) {
    const PlanetaryTerm& x = NUTATION_PLANETARY[i];
    dp += x.s_psi * pl_sin[i] + x.c_psi * pl_cos[i];
    de += x.s_eps * pl_sin[i] + x.c_eps * pl_cos[i];
  }
  return {dp * UNIT_TO_RAD, de * UNIT_TO_RAD};
}

// How far each fundamental argument moves from `from` to `to`: the difference
// of the reduced values, wrapped into [-pi, pi].
void argument_steps(const double* from, const double* to, std::size_t n, double* step) {
  constexpr double PI = TWO_PI / 2;
  for (std::size_t k = 0; k < n; ++k) {
    double d = to[k] - from[k];
    if (d > PI) d -= TWO_PI;
    if (d < -PI) d += TWO_PI;
    step[k] = d;
  }
}

// sin x and cos x of the small steps of two terms. With h up to 1/8 day
// |x| stays below 0.45, and the fast terms whose x gets that large are small:
// the Taylor series to x^7 and x^8 move the totals by less than 1e-18 rad
// (by 1e-23 rad for h = 1/32 day).
inline void small_sincos(v2d x, v2d& sx, v2d& cx) {
  const v2d z = x * x;
  sx = x * (splat(1) + z * (splat(-1.0 / 6) + z * (splat(1.0 / 120) + z * splat(-1.0 / 5040))));
  cx = splat(1) + z * (splat(-0.5) + z * (splat(1.0 / 24) + z * (splat(-1.0 / 720) + z * splat(1.0 / 40320))));
}

inline v2d pair(double a, double b) { return v2d{a, b}; }

// (sin, cos) of the four steps x, -x + e1, 2x + e2, -2x + e3 from sx, cx of
// x alone: the signs, the double angle, and to first order the small e (a
// rounding's worth, where e squared is far below anything kept).
struct FourSteps {
  v2d s[4], c[4];
};
inline FourSteps four_steps(v2d sx, v2d cx, v2d e1, v2d e2, v2d e3) {
  FourSteps f;
  const v2d s2 = splat(2) * sx * cx, c2 = splat(1) - splat(2) * sx * sx;
  f.s[0] = sx;
  f.c[0] = cx;
  f.s[1] = e1 * cx - sx;
  f.c[1] = cx + e1 * sx;
  f.s[2] = s2 + e2 * c2;
  f.c[2] = c2 - e2 * s2;
  f.s[3] = e3 * c2 - s2;
  f.c[3] = c2 + e3 * s2;
  return f;
}

// The same with no remainders: the steps exactly x, -x, 2x and -2x.
inline FourSteps four_steps(v2d sx, v2d cx) {
  FourSteps f;
  const v2d s2 = splat(2) * sx * cx, c2 = splat(1) - splat(2) * sx * sx;
  f.s[0] = sx;
  f.c[0] = cx;
  f.s[1] = -sx;
  f.c[1] = cx;
  f.s[2] = s2;
  f.c[2] = c2;
  f.s[3] = -s2;
  f.c[3] = c2;
  return f;
}

// The series at the four instants tk[k] from the centre's sines and
// cosines by angle addition, each term's step from the arguments as the series
// reduces them at both instants, so each angle is the one the series itself
// takes there, rounding and all. The steps of the last three are taken as
// -1, 2 and -2 times the first plus what is left: for the luni-solar terms
// that remainder (a rounding of the instants, some 1e-11 rad) is kept to first
// order; the planetary terms, of 0.0005" at most, would move by less than
// 1e-18 rad, so theirs is dropped. Two terms at a time into two pairs of totals: the
// order of the additions moves the totals by less than 1e-21 rad.
void sum_near(const std::array<double, 4>& tk, const SeriesAngles& g, const double* const* ls_step,
              const double* pl_step, std::array<Nutation, 4>& out) {
  v2d dp[4] = {}, de[4] = {};
  for (std::size_t i = 0; i < NUTATION_LUNISOLAR.size(); i += 2) {
    const v2d x = load(ls_step[0] + i);
    v2d sx, cx;
    small_sincos(x, sx, cx);
    const FourSteps f = four_steps(sx, cx, load(ls_step[1] + i) + x, load(ls_step[2] + i) - splat(2) * x,
                                   load(ls_step[3] + i) + splat(2) * x);
    const v2d s0 = load(g.ls_sin + i), c0 = load(g.ls_cos + i);
    const LunisolarTerm& p = NUTATION_LUNISOLAR[i];
    const LunisolarTerm& q = NUTATION_LUNISOLAR[i + 1];
    const v2d sp = pair(p.s_psi, q.s_psi), spt = pair(p.s_psi_t, q.s_psi_t), cp = pair(p.c_psi, q.c_psi);
    const v2d ce = pair(p.c_eps, q.c_eps), cet = pair(p.c_eps_t, q.c_eps_t), se = pair(p.s_eps, q.s_eps);
    for (int k = 0; k < 4; ++k) {
      const v2d s = s0 * f.c[k] + c0 * f.s[k], c = c0 * f.c[k] - s0 * f.s[k];
      const v2d t = splat(tk[k]);
      dp[k] += (sp + spt * t) * s + cp * c;
      de[k] += (ce + cet * t) * c + se * s;
    }
  }
  static_assert(NUTATION_LUNISOLAR.size() % 2 == 0);
  constexpr std::size_t NPL = NUTATION_PLANETARY.size();
  const PlanetaryTerm none{};  // the padding term of the odd count: all zero
  for (std::size_t i = 0; i < NPL; i += 2) {
    v2d sx, cx;
    small_sincos(load(pl_step + i), sx, cx);
    const FourSteps f = four_steps(sx, cx);
    const v2d s0 = load(g.pl_sin + i), c0 = load(g.pl_cos + i);
    const PlanetaryTerm& p = NUTATION_PLANETARY[i];
    const PlanetaryTerm& q = i + 1 < NPL ? NUTATION_PLANETARY[i + 1] : none;
    const v2d sp = pair(p.s_psi, q.s_psi), cp = pair(p.c_psi, q.c_psi);
    const v2d se = pair(p.s_eps, q.s_eps), ce = pair(p.c_eps, q.c_eps);
    for (int k = 0; k < 4; ++k) {
      const v2d s = s0 * f.c[k] + c0 * f.s[k], c = c0 * f.c[k] - s0 * f.s[k];
      dp[k] += sp * s + cp * c;
      de[k] += se * s + ce * c;
    }
  }
  for (int k = 0; k < 4; ++k) out[k] = {(dp[k][0] + dp[k][1]) * UNIT_TO_RAD, (de[k][0] + de[k][1]) * UNIT_TO_RAD};
}

}  // namespace

Nutation nutation_iau2000a(double t) noexcept {
  SeriesAngles g;
  series_angles(t, g);
  return sum_series(t, g.ls_sin, g.ls_cos, g.pl_sin, g.pl_cos);
}

NutationAround nutation_iau2000a_around(double t, const std::array<double, 4>& tk) noexcept {
  SeriesAngles g;
  series_angles(t, g);
  NutationAround out;
  out.centre = sum_series(t, g.ls_sin, g.ls_cos, g.pl_sin, g.pl_cos);

  alignas(16) double ls_step[4][PLANETARY_PADDED_TERMS];
  alignas(16) double pl_step[PLANETARY_PADDED_TERMS];
  for (std::size_t k = 0; k < 4; ++k) {
    double args[5], moved[5];
    lunisolar_fundamentals(tk[k], args);
    argument_steps(g.ls_arg, args, 5, moved);
    lunisolar_angles(moved, ls_step[k]);
  }
  {
    double args[13], moved[13];
    planetary_fundamentals(tk[0], args);
    argument_steps(g.pl_arg, args, 13, moved);
    planetary_angles(moved, pl_step);
  }
  const double* const ls[4] = {ls_step[0], ls_step[1], ls_step[2], ls_step[3]};
  sum_near(tk, g, ls, pl_step, out.near);
  return out;
}

}  // namespace tellavor::astronomy
