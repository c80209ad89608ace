// floor and trunc without a library call. The baseline x86-64 instruction
// set has no rounding instruction (that came with SSE4.1), so std::floor
// is a call into libm; these use the integer conversion instead and agree
// with std::floor / std::trunc for every input except the sign of a zero.
#pragma once

#include <cmath>
#include <cstdint>

namespace tellavor::astronomy::detail {

inline double floor_fast(double x) noexcept {
  // |x| >= 2^52 is already whole; NaN and infinities go to the library.
  if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);
  const double t = static_cast<double>(static_cast<std::int64_t>(x));
  return t > x ? t - 1.0 : t;
}

inline double trunc_fast(double x) noexcept {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::trunc(x);
  return static_cast<double>(static_cast<std::int64_t>(x));
}

}  // namespace tellavor::astronomy::detail
