// Calendar date to Julian day, delta T and TDB - TT.
// Delta T: a cubic spline of historical values before 1955, a yearly table
// 1953-2033 interpolated by cubic Hermite pieces, a parabola after 2033.
// TDB - TT: Fairhead & Bretagnon (1990), its leading 61 + 11 + 3 + 1 terms.
#include "astronomy/time/delta.hpp"

#include "astronomy/time/rounding.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tellavor::astronomy {
namespace {

struct SplineRow {
  double from, to, a0, a1, a2, a3;
};

// Cubic pieces of delta T (s) in decimal years before 1955.
constexpr std::array<SplineRow, 34> DELTA_T_SPLINE{{
    {-720, 400, 20550.593, -21268.478, 11863.418, -4541.129},
    {400, 1000, 6604.404, -5981.266, -505.093, 1349.609},
    {1000, 1500, 1467.654, -2452.187, 2460.927, -1183.759},
    {1500, 1600, 292.635, -216.322, -43.614, 56.681},
    {1600, 1650, 89.38, -66.754, 31.607, -10.497},
    {1650, 1720, 43.736, -49.043, 0.227, 15.811},
    {1720, 1800, 10.73, -1.321, 62.25, -52.946},
    {1800, 1810, 18.714, -4.457, -1.509, 2.507},
    {1810, 1820, 15.255, 0.046, 6.012, -4.634},
    {1820, 1830, 16.679, -1.831, -7.889, 3.799},
    {1830, 1840, 10.758, -6.211, 3.509, -0.388},
    {1840, 1850, 7.668, -0.357, 2.345, -0.338},
    {1850, 1855, 9.317, 1.659, 0.332, -0.932},
    {1855, 1860, 10.376, -0.472, -2.463, 1.596},
    {1860, 1865, 9.038, -0.61, 2.325, -2.497},
    {1865, 1870, 8.256, -3.45, -5.166, 2.729},
    {1870, 1875, 2.369, -5.596, 3.02, -0.919},
    {1875, 1880, -1.126, -2.312, 0.264, -0.037},
    {1880, 1885, -3.211, -1.894, 0.154, 0.562},
    {1885, 1890, -4.388, 0.101, 1.841, -1.438},
    {1890, 1895, -3.884, -0.531, -2.473, 1.87},
    {1895, 1900, -5.017, 0.134, 3.138, -0.232},
    {1900, 1905, -1.977, 5.715, 2.443, -1.257},
    {1905, 1910, 4.923, 6.828, -1.329, 0.72},
    {1910, 1915, 11.142, 6.33, 0.831, -0.825},
    {1915, 1920, 17.479, 5.518, -1.643, 0.262},
    {1920, 1925, 21.617, 3.02, -0.856, 0.008},
    {1925, 1930, 23.789, 1.333, -0.831, 0.127},
    {1930, 1935, 24.418, 0.052, -0.449, 0.142},
    {1935, 1940, 24.164, -0.419, -0.022, 0.702},
    {1940, 1945, 24.426, 1.645, 2.086, -1.106},
    {1945, 1950, 27.05, 2.499, -1.232, 0.614},
    {1950, 1953, 28.932, 1.127, 0.22, -0.277},
    {1953, 1956, 30.002, 0.737, -0.61, 0.631},
}};

// Delta T (s) at 1 January of each year 1953 to 2033.
constexpr std::array<double, 81> DELTA_T_YEARLY{
    30.36,   30.72,   31.07,   31.349,  31.677,  32.166,  32.671,  33.15,   33.584,
    33.992,  34.466,  35.03,   35.738,  36.546,  37.429,  38.291,  39.204,  40.182,
    41.17,   42.227,  43.373,  44.4841, 45.4761, 46.4567, 47.5214, 48.5344, 49.5861,
    50.5387, 51.3808, 52.1668, 52.9565, 53.7882, 54.3427, 54.8713, 55.3222, 55.8197,
    56.3,    56.8553, 57.5653, 58.3092, 59.1218, 59.9845, 60.7853, 61.6287, 62.295,
    62.9659, 63.4673, 63.8285, 64.0908, 64.2998, 64.4734, 64.5736, 64.6876, 64.8452,
    65.1464, 65.4573, 65.7768, 66.0699, 66.3246, 66.603,  66.9069, 67.281,  67.6439,
    68.1024, 68.5927, 68.9676, 69.2202, 69.3612, 69.3594, 69.2945, 69.2039, 69.1752,
    69.1377, 69.1099, 69.14,   69.34,   69.63,   69.97,   70.32,   70.62,   70.98,
};

struct Term {
  double amplitude, frequency, phase;  // s, rad per Julian millennium, rad
};

// TDB - TT terms without a power of t, in the published order.
constexpr std::array<Term, 61> TDB_TT_SERIES{{
    {0.001656674564, 6283.075849991, 6.240054195},
    {2.2417471e-05, 5753.384884897, 4.296977442},
    {1.3839792e-05, 12566.151699983, 6.19690441},
    {4.770086e-06, 529.690965095, 0.444401603},
    {4.67674e-06, 6069.776754553, 4.021195093},
    {2.256707e-06, 213.299095438, 5.543113262},
    {1.694205e-06, -3.523118349, 5.025132748},
    {1.554905e-06, 77713.77146792, 5.19846709},
    {1.276839e-06, 7860.419392439, 5.988822341},
    {1.193379e-06, 5223.693919802, 3.64982373},
    {1.115322e-06, 3930.20969622, 1.422745069},
    {7.94185e-07, 11506.769769794, 2.322313077},
    {4.47061e-07, 26.2983198, 3.615796498},
    {4.35206e-07, -398.149003408, 4.349338347},
    {6.00309e-07, 1577.343542448, 2.678271909},
    {4.96817e-07, 6208.294251424, 5.696701824},
    {4.86306e-07, 5884.926846583, 0.520007179},
    {4.32392e-07, 74.781598567, 2.435898309},
    {4.68597e-07, 6244.942814354, 5.866398759},
    {3.7551e-07, 5507.553238667, 4.103476804},
    {2.43085e-07, -775.522611324, 3.651837925},
    {1.73435e-07, 18849.227549974, 6.153743485},
    {2.30685e-07, 5856.477659115, 4.773852582},
    {2.03747e-07, 12036.460734888, 4.333987818},
    {1.43935e-07, -796.298006816, 5.957517795},
    {1.5908e-07, 10977.078804699, 1.890075226},
    {1.19979e-07, 38.133035638, 4.551585768},
    {1.18971e-07, 5486.777843175, 1.914547226},
    {1.1612e-07, 1059.381930189, 0.873504123},
    {1.37927e-07, 11790.629088659, 1.135934669},
    {9.8358e-08, 2544.314419883, 0.092793886},
    {1.01868e-07, -5573.142801634, 5.984503847},
    {8.0164e-08, 206.185548437, 2.095377709},
    {7.9645e-08, 4694.002954708, 2.949233637},
    {6.2617e-08, 20.775395492, 2.654394814},
    {7.5019e-08, 2942.463423292, 4.980931759},
    {6.4397e-08, 5746.271337896, 1.280308748},
    {6.3814e-08, 5760.498431898, 4.167901731},
    {4.8042e-08, 2146.165416475, 1.495846011},
    {4.8373e-08, 155.420399434, 2.25157373},
    {5.8844e-08, 426.598190876, 4.839650148},
    {4.6551e-08, -0.980321068, 0.921573539},
    {5.4139e-08, 17260.15465469, 3.411091093},
    {4.2411e-08, 6275.962302991, 2.869567043},
    {4.0184e-08, -7.113547001, 3.565975565},
    {3.6564e-08, 5088.628839767, 3.324679049},
    {4.0759e-08, 12352.852604545, 3.981496998},
    {3.6507e-08, 801.820931124, 6.248866009},
    {3.6955e-08, 3154.687084896, 5.071801441},
    {4.2732e-08, 632.783739313, 5.720622217},
    {4.256e-08, 161000.685737473, 1.270837679},
    {4.048e-08, 15720.838784878, 2.546610123},
    {2.8244e-08, -6286.59896834, 5.069663519},
    {3.3477e-08, 6062.663207553, 4.144987272},
    {3.4867e-08, 522.577418094, 5.210064075},
    {3.2438e-08, 6076.890301554, 0.749317412},
    {3.0215e-08, 7084.896781115, 3.389610345},
    {2.9247e-08, -71430.695617928, 4.183178762},
    {3.3529e-08, 9437.762934887, 2.404714239},
    {3.2423e-08, 8827.390269875, 5.541473556},
    {2.7567e-08, 6279.552731642, 5.040846034},
}};

// Terms in t, t^2 and t^3.
constexpr std::array<Term, 11> TDB_TT_T1{{
    {102.156724e-6, 6283.075849991, 4.249032005},
    {1.706807e-6, 12566.151699983, 4.205904248},
    {0.269668e-6, 213.299095438, 3.400290479},
    {0.265919e-6, 529.690965095, 5.836047367},
    {0.210568e-6, -3.523118349, 6.262738348},
    {0.077996e-6, 5223.693919802, 4.670344204},
    {0.059146e-6, 26.2983198, 1.083044735},
    {0.054764e-6, 1577.343542448, 4.53480017},
    {0.03442e-6, -398.149003408, 5.980077351},
    {0.033595e-6, 5507.553238667, 5.980162321},
    {0.032088e-6, 18849.227549974, 4.162913471},
}};
constexpr std::array<Term, 3> TDB_TT_T2{{
    {4.32299e-6, 6283.075849991, 2.642893748},
    {0.406495e-6, 0, 4.71238898},
    {0.122605e-6, 12566.151699983, 2.438140634},
}};
constexpr std::array<Term, 1> TDB_TT_T3{{
    {0.143388e-6, 6283.075849991, 1.131453581},
}};

// Extra quadratic term of the spline, s per year squared about 1955.
constexpr double SPLINE_PARABOLA = 7.832191999999865e-6;
constexpr double JD_2033 = 2463598.5;

bool is_leap(std::int32_t year) {
  if (year % 4 != 0) return false;
  if (year >= 1583 && year % 100 == 0 && year % 400 != 0) return false;
  return true;
}

int days_in_month(std::int32_t year, std::uint8_t month) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return is_leap(year) ? 29 : 28;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
  }
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Julian day of 1 January 0 h of year n (Julian calendar through 1582):
// floor(365.25 (n + 4715)) + 428 + c - 1524.5. 365.25 m is exact in a
// double for these m, so the floor is the integer floor of 1461 m / 4 and
// the whole sum is integer until the final half day.
double year_start(std::int64_t n) {
  const std::int64_t c = n <= 1582 ? 1 : floor_div(n - 1, 400) - floor_div(n - 1, 100) + 3;
  const std::int64_t days = floor_div(1461 * (n + 4715), 4) + 428 + c;
  return static_cast<double>(days) - 1524.5;
}

// Cubic Hermite interpolation of the yearly table, 1953 <= y < 2033.
double annual(double y) {
  const double x = y - 1953.0;
  std::size_t b = 0;
  if (x > 0) b = static_cast<std::size_t>(std::min(detail::floor_fast(x), 79.0));
  const double u = x - detail::trunc_fast(x);
  const auto& t = DELTA_T_YEARLY;
  const std::size_t p = b == 0 ? 0 : b - 1;
  const std::size_t q = std::min<std::size_t>(b + 2, 80);
  // Central differences span two years, one-sided ones one: halving is
  // exact, so a multiplication stands in for the division.
  const double m0 = (t[b + 1] - t[p]) * (b + 1 - p == 2 ? 0.5 : 1.0);
  const double m1 = (t[q] - t[b]) * (q - b == 2 ? 0.5 : 1.0);
  return t[b] + (3.0 - 2.0 * u) * (u * u) * (t[b + 1] - t[b]) +
         u * (1.0 - u) * ((1.0 - u) * m0 - u * m1);
}

// End years of the spline rows, for the row search.
constexpr std::array<double, 34> SPLINE_ENDS = [] {
  std::array<double, 34> ends{};
  for (std::size_t i = 0; i < ends.size(); ++i) ends[i] = DELTA_T_SPLINE[i].to;
  return ends;
}();

// The w term of each row: the next row's a0 less this row's value at its
// end (0 for the last row), so that the pieces join continuously.
constexpr auto SPLINE_JOINS = [] {
  std::array<double, 34> w{};
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    const SplineRow& r = DELTA_T_SPLINE[i];
    w[i] = DELTA_T_SPLINE[i + 1].a0 - (r.a0 + r.a1 + r.a2 + r.a3);
  }
  return w;
}();

double spline(double y) {
  // Row i + 1 (counted from 1) is the first row whose end year exceeds y,
  // i the number of rows ending at or before y (years before -720 use row
  // 1, extrapolated): a binary search over the 34 end years. Successive
  // calls of one chart ask for nearly the same year, so its branches are
  // well predicted.
  const auto end = std::upper_bound(SPLINE_ENDS.begin(), SPLINE_ENDS.end(), y);
  const std::size_t i =
      std::min<std::size_t>(static_cast<std::size_t>(end - SPLINE_ENDS.begin()), 33);
  const SplineRow& r = DELTA_T_SPLINE[i];
  const double w = SPLINE_JOINS[i];
  const double tau = (y - r.from) / (r.to - r.from);
  const double d = 1955.0 - y;
  return r.a0 + tau * (r.a1 + tau * (r.a2 + tau * r.a3)) + w * (3.0 - 2.0 * tau) * (tau * tau) +
         SPLINE_PARABOLA * (d * d);
}

double series(const Term* terms, std::size_t n, double t) {
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    sum += terms[k].amplitude * std::sin(terms[k].frequency * t + terms[k].phase);
  }
  return sum;
}

}  // namespace

std::string_view debug_form(TimeError e) noexcept {
  switch (e) {
    case TimeError::InvalidDate: return "InvalidDate";
    case TimeError::NonFinite: return "NonFinite";
    case TimeError::OutOfRange: return "OutOfRange";
  }
  return "OutOfRange";
}

std::expected<double, TimeError> calendar_to_jd(std::int32_t year, std::uint8_t month,
                                                std::uint8_t day, double hours) noexcept {
  if (!std::isfinite(hours)) return std::unexpected(TimeError::NonFinite);
  if (year < 0 || year > 2300) return std::unexpected(TimeError::OutOfRange);
  const int dim = days_in_month(year, month);
  if (day < 1 || day > dim || !(hours >= 0.0 && hours < 24.0)) {
    return std::unexpected(TimeError::InvalidDate);
  }
  if (year == 1582 && month == 10 && day >= 5 && day <= 14) {
    return std::unexpected(TimeError::InvalidDate);
  }
  std::int64_t y = year;
  std::int64_t m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const bool julian = year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
  std::int64_t b = 0;
  if (!julian) {
    const std::int64_t a = floor_div(y, 100);
    b = 2 - a + floor_div(a, 4);
  }
  const double jd0 = std::floor(365.25 * static_cast<double>(y + 4716)) +
                     std::floor(30.6001 * static_cast<double>(m + 1)) + static_cast<double>(day) +
                     static_cast<double>(b) - 1524.5;
  const double last = std::nextafter(jd0 + 1.0, -std::numeric_limits<double>::infinity());
  return std::min(jd0 + hours / 24.0, last);
}

double delta_t(double jd) noexcept {
  if (jd >= JD_2033) {
    const double d = jd - JD_2033;
    const double k = (70.98 - 70.62) / 366.0;
    const double c = d / 36525.0;
    return 70.98 + k * d + 31.4 * (c * c);
  }
  // Decimal year: whole year first guessed from the mean Gregorian year,
  // then corrected by at most one against the true start of the year. The
  // Julian calendar drifts from the mean Gregorian year by a year every
  // 48,700 years, so far back the guess stays off after the one correction
  // and its exact value (a true division, not a product with 1/365.2425)
  // decides the year.
  const double guess = detail::floor_fast((jd - 2451544.5) / 365.2425 + 2000.0);
  std::int64_t b = 0;
  if (guess >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    b = std::numeric_limits<std::int32_t>::max();
  } else if (guess <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    b = std::numeric_limits<std::int32_t>::min();
  } else if (guess == guess) {
    b = static_cast<std::int64_t>(guess);
  }
  double s0 = year_start(b);
  double s1 = year_start(b + 1);
  if (jd < s0) {
    --b;
    s1 = s0;
    s0 = year_start(b);
  } else if (jd >= s1) {
    ++b;
    s0 = s1;
    s1 = year_start(b + 1);
  }
  const double y = static_cast<double>(b) + (jd - s0) / (s1 - s0);
  if (y >= 1955.0) return annual(y);
  const double s = spline(y);
  if (!(y > 1953.0)) return s;
  const double u = (y - 1953.0) * 0.5;
  return s + (3.0 - 2.0 * u) * (u * u) * (annual(y) - s);
}

double tdb_minus_tt(double jd_tt) noexcept {
  const double t = (jd_tt - 2451545.0) / 365250.0;
  const double s0 = series(TDB_TT_SERIES.data(), TDB_TT_SERIES.size(), t);
  const double s1 = series(TDB_TT_T1.data(), TDB_TT_T1.size(), t);
  const double s2 = series(TDB_TT_T2.data(), TDB_TT_T2.size(), t);
  const double s3 = series(TDB_TT_T3.data(), TDB_TT_T3.size(), t);
  return s0 + t * (s1 + t * (s2 + t * s3));
}

}  // namespace tellavor::astronomy
