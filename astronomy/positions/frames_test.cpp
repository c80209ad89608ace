// Precession, nutation and frames against ERFA (liberfa, a test-only oracle)
// and against the same series summed with the platform's fmod, sin and cos.
#include "astronomy/positions/frames.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "astronomy/positions/series.hpp"

namespace tellavor::astronomy {
namespace {

// Checks each stage of the frame code against ERFA at ten dates, and the nutation also against
// reference_nutation, a plain term-by-term sum that shares the coefficient tables but uses the
// platform's functions. Later stages are fed with the earlier stages' own output, so the matrix
// tests judge only how the matrices are built. Orthonormality is tested without an oracle, and the
// last test covers the input limits.
constexpr double MATRIX_TOL = 1e-15;
constexpr double NUTATION_TOL = 1e-15;         // rad, against eraNut00a
// A hundred times tighter than the ERFA bound, because both sides sum the same series.
constexpr double SAME_SUM_TOL = 1e-17;         // rad, against the platform sin/cos
constexpr double ORTHONORMAL_TOL = 3e-14;      // first-order frame bias: about 1.2e-14

// TT Julian days across the engine's whole range (years 0 to 2300).
const double JDS[] = {1721057.5, 2000000.25, 2378496.5, 2415020.5, 2440000.7,
                      2451545.0, 2460000.3, 2488069.5, 2524958.5, 2561482.4};

double century(double jd) { return (jd - 2451545.0) / 36525.0; }

// The nutation series as stated: fmod of each argument, std::sin, std::cos,
// rows from last to first, one pair of totals.
Nutation reference_nutation(double t) {
  const double d2pi = 6.283185307179586476925287, as2r = 4.84813681109536e-6;
  auto ls = [&](double c0, double c1, double c2, double c3, double c4) {
    // Horner form in arcseconds, reduced by a full turn (360 * 3600 = 1296000) before conversion
    // to radians. fmod keeps the sign of its argument, so the result may be negative, which the
    // sines and cosines below accept.
    return std::fmod(c0 + t * (c1 + t * (c2 + t * (c3 + t * c4))), 1296000.0) * as2r;
  };
  const double el = ls(485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447);
  const double elp = ls(1287104.79305, 129596581.0481, -0.5532, 0.000136, -0.00001149);
  const double f = ls(335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417);
  const double d = ls(1072260.70369, 1602961601.209, -6.3706, 0.006593, -0.00003169);
  const double om = ls(450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939);
  double dp = 0, de = 0;
  // The index is tested before it is decremented, so the unsigned counter visits size - 1 down to
  // 0. The order matters because floating-point sums depend on it.
  for (std::size_t i = NUTATION_LUNISOLAR.size(); i-- > 0;) {
    const auto& x = NUTATION_LUNISOLAR[i];
    const double a = std::fmod(x.n[0] * el + x.n[1] * elp + x.n[2] * f + x.n[3] * d + x.n[4] * om, d2pi);
    dp += (x.s_psi + x.s_psi_t * t) * std::sin(a) + x.c_psi * std::cos(a);
    de += (x.c_eps + x.c_eps_t * t) * std::cos(a) + x.s_eps * std::sin(a);
  }
  // The order must match the multiplier columns the generator writes: l, F, D, Om, Me to Ne, then
  // pA. The first four have linear expressions of their own and do not reuse el, f, d and om.
  const double fa[13] = {
      std::fmod(2.35555598 + 8328.6914269554 * t, d2pi), std::fmod(1.627905234 + 8433.466158131 * t, d2pi),
      std::fmod(5.198466741 + 7771.3771468121 * t, d2pi), std::fmod(2.1824392 - 33.757045 * t, d2pi),
      std::fmod(4.402608842 + 2608.7903141574 * t, d2pi), std::fmod(3.176146697 + 1021.3285546211 * t, d2pi),
      std::fmod(1.753470314 + 628.3075849991 * t, d2pi), std::fmod(6.203480913 + 334.06124267 * t, d2pi),
      std::fmod(0.599546497 + 52.9690962641 * t, d2pi), std::fmod(0.874016757 + 21.329910496 * t, d2pi),
      std::fmod(5.481293872 + 7.4781598567 * t, d2pi), std::fmod(5.321159 + 3.8127774 * t, d2pi),
      std::fmod((0.02438175 + 0.00000538691 * t) * t, d2pi)};
  // dp and de carry on from the luni-solar sum; starting again from zero would round differently.
  for (std::size_t i = NUTATION_PLANETARY.size(); i-- > 0;) {
    const auto& x = NUTATION_PLANETARY[i];
    double a = 0;
    for (int k = 0; k < 13; ++k) a += x.n[k] * fa[k];
    a = std::fmod(a, d2pi);
    dp += x.s_psi * std::sin(a) + x.c_psi * std::cos(a);
    de += x.s_eps * std::sin(a) + x.c_eps * std::cos(a);
  }
  // The tables are in units of 1e-7 arcsecond, so a total of 10000000 is one arcsecond, about
  // 4.848e-6 rad.
  return {dp * as2r * 1e-7, de * as2r * 1e-7};
}

// Largest deviation of M times its transpose from the identity: each row dotted with itself should
// give 1 and with another row 0.
double orthonormal_error(const Matrix3& m) {
  double worst = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += m[i][k] * m[j][k];
      worst = std::fmax(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return worst;
}

void expect_matrix_near(const Matrix3& got, double want[3][3], double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], tol) << "element " << i << j;
}

TEST(Nutation, AgreesWithErfaNut00a) {
  for (double jd : JDS) {
    double dpsi, deps;
    // ERFA takes the date as a sum of two parts; the whole Julian day goes into the first.
    eraNut00a(jd, 0.0, &dpsi, &deps);
    const Nutation n = nutation_iau2000a(century(jd));
    EXPECT_NEAR(n.dpsi, dpsi, NUTATION_TOL) << "jd " << jd;
    EXPECT_NEAR(n.deps, deps, NUTATION_TOL) << "jd " << jd;
  }
}

TEST(Nutation, VectorSinesGiveTheSameTotalsAsThePlatformOnes) {
  double worst = 0;
  for (int k = 0; k <= 400; ++k) {
    // The step is 0.066 centuries, so t runs from -23 to 3.4 at k = 400.
    const double t = -23.0 + k * (26.0 / 400.0) + 1e-3 * k;  // years 0 to 2300 and a little beyond
    const Nutation fast = nutation_iau2000a(t);
    const Nutation ref = reference_nutation(t);
    worst = std::fmax(worst, std::fmax(std::fabs(fast.dpsi - ref.dpsi), std::fabs(fast.deps - ref.deps)));
  }
  EXPECT_LE(worst, SAME_SUM_TOL);
}

// The four instants of a speed's central difference (and a wider step) from
// the centre by angle addition, against the series evaluated at each of them,
// across the whole range.
TEST(Nutation, NearInstantsByAngleAdditionMatchTheSeries) {
  double worst = 0;
  for (int k = 0; k <= 200; ++k) {
    // The extra 0.37 day per step varies the time of day; it adds 74 days by k = 200, which
    // carries the last samples slightly past the end of the range.
    const double jd = 1721057.5 + k * (2561482.4 - 1721057.5) / 200 + 0.37 * k;
    for (double h : {1.0 / 32, 1.0 / 8}) {
      const double t = century(jd);
      // Same order as in frames_for_speed, so near[j] belongs to ts[j].
      const std::array<double, 4> ts = {century(jd + h), century(jd - h), century(jd + 2 * h),
                                        century(jd - 2 * h)};
      const NutationAround around = nutation_iau2000a_around(t, ts);
      const Nutation centre = nutation_iau2000a(t);
      // Exact equality is meant: the centre must be the plain series bit for bit, and only the
      // four neighbours get a tolerance.
      EXPECT_EQ(around.centre.dpsi, centre.dpsi);
      EXPECT_EQ(around.centre.deps, centre.deps);
      for (int j = 0; j < 4; ++j) {
        const Nutation direct = nutation_iau2000a(ts[j]);
        worst = std::fmax(worst, std::fmax(std::fabs(around.near[j].dpsi - direct.dpsi),
                                           std::fabs(around.near[j].deps - direct.deps)));
      }
    }
  }
  EXPECT_LE(worst, SAME_SUM_TOL);
}

TEST(Precession, AgreesWithErfaLongTermPrecessionBias) {
  for (double jd : JDS) {
    const double t = century(jd);
    double rpb[3][3];
    // ERFA's long-term routines take a Julian epoch in years, so t = -10 becomes 1000.
    eraLtpb(2000.0 + t * 100.0, rpb);
    const Precession p = long_term_precession(t);
    expect_matrix_near(p.pb, rpb, MATRIX_TOL);
    // Mean obliquity: the angle between ERFA's two poles.
    double peq[3], pec[3], x[3];
    eraLtpequ(2000.0 + t * 100.0, peq);
    eraLtpecl(2000.0 + t * 100.0, pec);
    eraPxp(peq, pec, x);
    EXPECT_NEAR(p.eps_a, std::atan2(eraPm(x), eraPdp(peq, pec)), 1e-15) << "jd " << jd;
  }
}

TEST(Precession, MeanObliquityAtJ2000) {
  const double arcsec = long_term_precession(0.0).eps_a / 4.84813681109536e-6;
  // The obliquity comes out of the two pole series and is not set from a constant, so it is held
  // only to 0.01 arcsecond.
  EXPECT_NEAR(arcsec, 84381.406, 0.01);
}

TEST(Frames, TrueOfDateMatrixAgreesWithErfaNutationMatrix) {
  for (double jd : JDS) {
    const double t = century(jd);
    const Precession p = long_term_precession(t);
    const Nutation n = nutation_iau2000a(t);
    const TrueFrame f = apply_nutation(p.pb, p.eps_a, n.dpsi, n.deps);
    double rn[3][3], rpb[3][3], want[3][3];
    // ERFA gets this code's own angles, which keeps differences between the nutation series out of
    // the matrix comparison.
    eraNumat(p.eps_a, n.dpsi, n.deps, rn);
    // Nested std::array stores its rows contiguously, so the bytes line up with a C double[3][3].
    std::memcpy(rpb, p.pb.data(), sizeof rpb);
    eraRxr(rn, rpb, want);
    expect_matrix_near(f.npb, want, MATRIX_TOL);
    EXPECT_DOUBLE_EQ(f.eps, p.eps_a + n.deps);
    // Ecliptic of date: R1(eps) NPB.
    double ecl[3][3];
    std::memcpy(ecl, want, sizeof ecl);
    // eraRx rotates its matrix in place, hence the copy of want.
    eraRx(f.eps, ecl);
    expect_matrix_near(ecliptic_of_date_matrix(p.pb, p.eps_a, n.dpsi, n.deps), ecl, MATRIX_TOL);
  }
}

TEST(Frames, EveryMatrixIsOrthonormal) {
  for (double jd : JDS) {
    const double t = century(jd);
    const Precession p = long_term_precession(t);
    const Nutation n = nutation_iau2000a(t);
    EXPECT_LE(orthonormal_error(p.pb), ORTHONORMAL_TOL);
    EXPECT_LE(orthonormal_error(apply_nutation(p.pb, p.eps_a, n.dpsi, n.deps).npb), ORTHONORMAL_TOL);
    EXPECT_LE(orthonormal_error(ecliptic_of_date_matrix(p.pb, p.eps_a, n.dpsi, n.deps)),
              ORTHONORMAL_TOL);
  }
}

TEST(Frames, TrueOfDateFrameChecksItsInstants) {
  const double nan = std::nan("");
  // The cases sit on the limits: 1721057.5 is accepted and 1721057.4 is not, 2561482.4 is accepted
  // and 2561482.5 is not, and a TT exactly one day off is refused in either direction.
  struct Case {
    double ut, tt;
    bool ok;
  } cases[] = {
      {2451545.0, 2451545.0007, true},   {2451545.0, 2451546.0, false},
      {2451545.0, 2451544.0, false},     {2561482.5, 2561482.5, false},
      {2561482.4, 2561482.4, true},      {1721057.5, 1721057.6, true},
      {1721057.4, 1721057.5, false},     {nan, 2451545.0, false},
      {2451545.0, nan, false},           {2451545.0, INFINITY, false},
  };
  for (const Case& c : cases) {
    const auto f = true_of_date_frame(c.ut, c.tt);
    EXPECT_EQ(f.has_value(), c.ok) << c.ut << " " << c.tt;
    // error() may be read only when no value is held, so accepted cases skip this check.
    if (!f) {
      EXPECT_EQ(f.error().kind, AstronomyError::Kind::InvalidInput);
    }
  }
}

}  // namespace
}  // namespace tellavor::astronomy
