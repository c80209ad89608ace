// Apparent places in the classical order: light time (iterated on the
// ephemeris), gravitational deflection by the Sun (SOFA iauLd with unit mass
// and a limiter from the Sun's angular radii), aberration (SOFA iauAb), then
// R1(eps) N PB. The TDB instant serves every ephemeris request.
#include "astronomy/positions/apparent.hpp"

#include <array>
#include <cmath>

#include "astronomy/positions/debug_text.hpp"
#include "astronomy/positions/instant_memo.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {
namespace {

// Turns a body code and a TT instant into ecliptic longitude, latitude and distance, and
// differences such places for a speed. The public functions at the end only choose between no memo
// and the caller's, then enter the shared internal path. There apparent_direction builds a unit
// vector from ephemeris states in km and km/s, and place_from rotates it with the matrix from
// frame. The lunar node skips the ephemeris and needs only a polynomial and the nutation angle.
// The first failing step ends the computation and its error is passed up unchanged.
constexpr double LIGHT_KM_PER_DAY = 299792.458 * 86400.0;  // 25902068371.199997
constexpr double INV_C_S_PER_KM = 3.3356409519815205e-6;
constexpr double SUN_SCHWARZSCHILD_AU = 1.97412574336e-8;
constexpr double SUN_RADIUS_KM = 695700.0;
constexpr double RAD_TO_DEG = 57.29577951308232;

using Vec3 = std::array<double, 3>;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3 divide(const Vec3& a, double s) { return {a[0] / s, a[1] / s, a[2] / s}; }

bool finite_state(const StateVector& s) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(s.position[i]) || !std::isfinite(s.velocity[i])) return false;
  return true;
}

// 399 is refused because the Earth is the observer, so its direction would be a zero vector.
bool accepted_target(std::int32_t naif) {
  if (naif >= 4 && naif <= 10) return true;
  switch (naif) {
    case 199: case 299: case 301: case 499: case 599: case 699: case 799: case 899: case 999:
      return true;
    default:
      return false;
  }
}

// fmod keeps the sign, so -30 becomes 330. A tiny negative such as -1e-20 rounds to exactly 360
// after the addition, and the last test folds that to 0 to keep the range half-open.
double wrap_degrees(double d) {
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360.0;
  if (d == 360.0) d = 0.0;
  return d;
}

// Labels a source failure with the body and epoch that were asked for. A state that arrives but
// holds NaN or infinity becomes a geometry error instead, so later arithmetic starts from finite
// numbers.
std::expected<StateVector, AstronomyError> checked(std::expected<StateVector, JplError> st,
                                                   std::int32_t naif, double jd_tdb) {
  if (!st) return std::unexpected(AstronomyError::provider(naif, jd_tdb, std::move(st.error())));
  if (!finite_state(*st)) return std::unexpected(AstronomyError::invalid_geometry());
  return *st;
}

std::expected<StateVector, AstronomyError> checked_state(const EphemerisSource& source,
                                                         std::int32_t naif, double jd_tdb) {
  return checked(source.state(naif, jd_tdb), naif, jd_tdb);
}

// The Earth or the Sun at the TDB of the observation instant.
std::expected<StateVector, AstronomyError> observer_state(const EphemerisSource& source,
                                                          std::int32_t naif, double tt, double tdb,
                                                          InstantMemo* memo) {
  // The memo is asked by TT, while tdb here only labels a possible error.
  if (!memo) return checked_state(source, naif, tdb);
  return checked(memo->state_at_tdb(source, naif, tt), naif, tdb);
}

// The unit apparent direction (ICRF) and the geometric distance in km.
struct Direction {
  Vec3 p;
  double r_km;
};

std::expected<Direction, AstronomyError> apparent_direction(const EphemerisSource& source,
                                                            std::int32_t naif, double tt,
                                                            InstantMemo* memo) {
  if (!accepted_target(naif)) return std::unexpected(AstronomyError::invalid_input());
  // This must come before the range test: NaN fails both comparisons there and would pass as in
  // range.
  if (!std::isfinite(tt)) return std::unexpected(AstronomyError::time_error(TimeError::NonFinite));
  // These limits lie one day outside the UT limits in position, which leaves room for TT minus UT
  // and the speed steps of up to 1/16 day.
  if (tt < 1721056.5 || tt >= 2561483.5)
    return std::unexpected(AstronomyError::time_error(TimeError::OutOfRange));
  const double tdb = memo ? memo->tdb(tt) : tt + tdb_minus_tt(tt) / 86400.0;

  const auto earth = observer_state(source, 399, tt, tdb, memo);
  if (!earth) return std::unexpected(earth.error());
  const Vec3& pe = earth->position;

  // Starting from zero makes the first round use the target's place at the observation instant.
  // The Earth stays fixed at that instant throughout; only the target moves back in time.
  double tau = 0;
  Vec3 r{};
  bool settled = false;
  for (int round = 0; round < 12; ++round) {
    const double epoch = tdb - tau;
    const auto target = checked_state(source, naif, epoch);
    if (!target) return std::unexpected(target.error());
    // Doubles near JD 2.45 million are about 4.7e-10 day (40 microseconds) apart, so tdb - tau
    // gets rounded. delta is the lost remainder in seconds, and the target's velocity carries its
    // position across it.
    const double delta = ((tdb - epoch) - tau) * 86400.0;
    for (int i = 0; i < 3; ++i)
      r[i] = target->position[i] + target->velocity[i] * delta - pe[i];
    const double tau_new = norm(r) / LIGHT_KM_PER_DAY;
    // isnormal refuses zero, subnormals, infinity and NaN alike, so a target at the Earth's centre
    // stops here, before any division by its distance.
    if (!std::isnormal(tau_new)) return std::unexpected(AstronomyError::invalid_geometry());
    // The tolerance is 86.4 nanoseconds of light time. For the Moon at 384400 km the first round
    // gives about 1.48e-5 day against 0, so at least one more round follows. On success r already
    // belongs to the accepted tau.
    if (std::fabs(tau - tau_new) <= 1e-12) {
      settled = true;
      break;
    }
    tau = tau_new;
  }
  if (!settled) return std::unexpected(AstronomyError::nonconvergence());

  const auto sun = observer_state(source, 10, tt, tdb, memo);
  if (!sun) return std::unexpected(sun.error());
  // From the Sun to the Earth, both at the observation instant.
  const Vec3 e{pe[0] - sun->position[0], pe[1] - sun->position[1], pe[2] - sun->position[2]};
  const double e_len = norm(e);
  if (!std::isnormal(e_len)) return std::unexpected(AstronomyError::invalid_geometry());
  const Vec3 eh = divide(e, e_len);
  const double em = e_len / AU_KM;

  const double r_len = norm(r);
  if (!std::isnormal(r_len)) return std::unexpected(AstronomyError::invalid_geometry());
  Vec3 p = divide(r, r_len);

  // For the Sun itself, q would be only its own small shift during the light time, so the bending
  // formula has no meaningful direction to work with.
  if (naif != 10) {
    const Vec3 q{r[0] + e[0], r[1] + e[1], r[2] + e[2]};
    const double q_len = norm(q);
    if (!std::isnormal(q_len)) return std::unexpected(AstronomyError::invalid_geometry());
    const Vec3 qh = divide(q, q_len);
    const Vec3 qpe{qh[0] + eh[0], qh[1] + eh[1], qh[2] + eh[2]};
    // Equals 1 + cos of the angle at the Sun between target and Earth: 2 when both lie on the same
    // side, falling to 0 when the target is straight behind the Sun. It is a divisor below, hence
    // the limiter.
    const double qdot = dot(qh, qpe);
    // The limiter 2 sin^2 of the mean angular radius stays below
    // 2 max(R/|e|, R/|q|)^2, so it is only worked out when it could win.
    const double x = std::fmin(std::fmax(SUN_RADIUS_KM / e_len, SUN_RADIUS_KM / q_len), 1.0);
    double dlim = 0;
    // At 1 AU the ratio R/|e| is about 0.00465, so for a target no nearer the Sun the limiter is
    // computed only when qdot is at most about 8.7e-5. Otherwise dlim stays 0 and qdot wins the
    // fmax.
    if (!(qdot > 4 * x * x)) {
      const double half = (std::asin(std::fmin(SUN_RADIUS_KM / e_len, 1.0)) +
                           std::asin(std::fmin(SUN_RADIUS_KM / q_len, 1.0))) /
                          2;
      const double sh = std::sin(half);
      dlim = 2 * sh * sh;
    }
    const double w = (SUN_SCHWARZSCHILD_AU / em) / std::fmax(qdot, dlim);
    // The double cross product is perpendicular to p and, for a target beyond the Sun, pushes it
    // away from the Sun's direction.
    const Vec3 peq = cross(p, cross(eh, qh));
    const Vec3 p1{p[0] + w * peq[0], p[1] + w * peq[1], p[2] + w * peq[2]};
    const double p1_len = norm(p1);
    if (!std::isnormal(p1_len)) return std::unexpected(AstronomyError::invalid_geometry());
    p = divide(p1, p1_len);
  }

  // The Earth's velocity as a fraction of the speed of light, about 1e-4.
  const Vec3 v = scale(earth->velocity, INV_C_S_PER_KM);
  const double c2 = 1 - dot(v, v);
  // A speed of exactly c stops here. A greater one makes b NaN, which the length check on p2 turns
  // into the same error.
  if (c2 == 0) return std::unexpected(AstronomyError::invalid_geometry());
  const double b = std::sqrt(c2);
  const double d = dot(p, v);
  // w1 gathers the factors of p and w2 those of v, with the small solar potential term split
  // between both.
  const double w1 = b - d * (SUN_SCHWARZSCHILD_AU / em);
  const double w2 = 1 + d / (1 + b) + SUN_SCHWARZSCHILD_AU / em;
  const Vec3 p2{p[0] * w1 + v[0] * w2, p[1] * w1 + v[1] * w2, p[2] * w1 + v[2] * w2};
  const double p2_len = norm(p2);
  if (!std::isnormal(p2_len)) return std::unexpected(AstronomyError::invalid_geometry());
  // Deflection and aberration change only the direction; the distance is still the length of r
  // from the light-time loop.
  return Direction{divide(p2, p2_len), r_len};
}

std::expected<ApparentPlace, AstronomyError> place_from(const Direction& dir, const Matrix3& m) {
  double x = 0, y = 0, z = 0;
  for (int j = 0; j < 3; ++j) {
    x += m[0][j] * dir.p[j];
    y += m[1][j] * dir.p[j];
    z += m[2][j] * dir.p[j];
  }
  const double rho = std::hypot(x, y);
  // Near the ecliptic pole x and y vanish and longitude is undefined. The negated comparison also
  // refuses NaN.
  if (!std::isfinite(rho) || !(rho >= 1e-15))
    return std::unexpected(AstronomyError::invalid_geometry());
  return ApparentPlace{wrap_degrees(std::atan2(y, x) * RAD_TO_DEG), std::atan2(z, rho) * RAD_TO_DEG,
                       dir.r_km / AU_KM};
}

FrameAtInstant frame(double tt, InstantMemo* memo) {
  return memo ? memo->frame(tt) : frame_at_instant(tt);
}

std::expected<ApparentPlace, AstronomyError> apparent_at(const EphemerisSource& source,
                                                         std::int32_t naif, double tt,
                                                         InstantMemo* memo) {
  // The direction comes first because it validates the target and instant before a frame is
  // computed.
  const auto dir = apparent_direction(source, naif, tt, memo);
  if (!dir) return std::unexpected(dir.error());
  return place_from(*dir, frame(tt, memo).ecliptic);
}

ApparentPlace node_at(double tt, InstantMemo* memo) {
  // Julian centuries from J2000. The linear term amounts to about -0.053 degrees a day, and dpsi
  // is converted from radians before it is added. Nothing here checks tt.
  const double t = (tt - 2451545.0) / 36525.0;
  const double om =
      125.0445479 +
      t * (-1934.1362891 + t * (0.0020754 + t * (2.13930742061565e-6 + t * -1.649729444371123e-8))) +
      frame(tt, memo).dpsi * RAD_TO_DEG;
  return {wrap_degrees(om), 0.0, MEAN_NODE_DISTANCE_AU};
}

std::expected<ApparentPlace, AstronomyError> place_of(BodyKind kind, std::int32_t naif,
                                                      const EphemerisSource& source, double tt,
                                                      InstantMemo* memo) {
  // naif and source are ignored for the node.
  if (kind == BodyKind::MeanNode) return node_at(tt, memo);
  return apparent_at(source, naif, tt, memo);
}

std::expected<double, AstronomyError> difference(BodyKind kind, std::int32_t naif,
                                                 const EphemerisSource& source, double tt,
                                                 double h, InstantMemo* memo) {
  const auto ahead = place_of(kind, naif, source, tt + h, memo);
  if (!ahead) return std::unexpected(ahead.error());
  const auto behind = place_of(kind, naif, source, tt - h, memo);
  if (!behind) return std::unexpected(behind.error());
  // Shifting by 180 before fmod picks the short way round: 0.01 minus 359.99 gives -179.98, then
  // 180.02 after adding 360, and finally 0.02. The true motion over 2h must stay under 180 degrees
  // for this to hold.
  double c = std::fmod(ahead->lon - behind->lon + 180.0, 360.0);
  if (c < 0) c += 360.0;
  return c == 360.0 ? -180.0 : c - 180.0;
}

std::expected<BodyPlace, AstronomyError> position(const EphemerisSource& source, BodyKind kind,
                                                  std::int32_t naif, double jd_ut, double jd_tt,
                                                  InstantMemo* memo) {
  // jd_ut is used only for this check; every place below is computed from jd_tt.
  if (!std::isfinite(jd_ut) || jd_ut < 1721057.5 || jd_ut >= 2561482.5 || !std::isfinite(jd_tt) ||
      !(std::fabs(jd_tt - jd_ut) < 1.0))
    return std::unexpected(AstronomyError::invalid_input());
  const auto place = place_of(kind, naif, source, jd_tt, memo);
  if (!place) return std::unexpected(place.error());
  const auto d1 = difference(kind, naif, source, jd_tt, SPEED_STEP, memo);
  if (!d1) return std::unexpected(d1.error());
  const auto d2 = difference(kind, naif, source, jd_tt, 2 * SPEED_STEP, memo);
  if (!d2) return std::unexpected(d2.error());
  // The divisor is 12 steps of 1/32 day. At a constant speed s, d1 is s/16 and d2 is s/8, so the
  // numerator is 0.375 s and the result is s.
  return BodyPlace{place->lon, place->lat, place->distance, (8 * *d1 - *d2) / 0.375};
}

}  // namespace

std::string debug_form(const AstronomyError& e) {
  switch (e.kind) {
    case AstronomyError::Kind::InvalidInput:
      return "InvalidInput";
    case AstronomyError::Kind::Provider: {
      std::string out = "Provider { body: NaifId(" + std::to_string(e.body) + "), epoch: JdTdb(";
      append_debug_f64(out, e.epoch);
      out += "), source: ";
      out += debug_form(e.source);
      out += " }";
      return out;
    }
    case AstronomyError::Kind::Time:
      return "Time(" + std::string(debug_form(e.time)) + ")";
    case AstronomyError::Kind::InvalidGeometry:
      return "InvalidGeometry";
    case AstronomyError::Kind::LightTimeNonconvergence:
      return "LightTimeNonconvergence";
  }
  // Reached only if kind holds a value outside the enumerators.
  return {};
}

std::expected<ApparentPlace, AstronomyError> apparent_place(const EphemerisSource& source,
                                                            std::int32_t naif,
                                                            double jd_tt) noexcept {
  // noexcept means an exception escaping from below would end the program; failures have to come
  // back as values.
  return apparent_at(source, naif, jd_tt, nullptr);
}

ApparentPlace mean_node(double jd_tt) noexcept { return node_at(jd_tt, nullptr); }

std::expected<double, AstronomyError> longitude_difference(BodyKind kind, std::int32_t naif,
                                                           const EphemerisSource& source,
                                                           double jd_tt, double h) noexcept {
  return difference(kind, naif, source, jd_tt, h, nullptr);
}

std::expected<BodyPlace, AstronomyError> body_position(const EphemerisSource& source,
                                                       BodyKind kind, std::int32_t naif,
                                                       double jd_ut, double jd_tt) noexcept {
  return position(source, kind, naif, jd_ut, jd_tt, nullptr);
}

std::expected<BodyPlace, AstronomyError> body_position(const EphemerisSource& source,
                                                       BodyKind kind, std::int32_t naif,
                                                       double jd_ut, double jd_tt,
                                                       InstantMemo& memo) noexcept {
  return position(source, kind, naif, jd_ut, jd_tt, &memo);
}

}  // namespace tellavor::astronomy
