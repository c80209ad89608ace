// What one chart computes again and again for the same few TT instants: the
// frame models, TDB, and the states of the Earth and the Sun at that TDB.
// A memo lives on the caller's stack for one computation only; every value
// it hands out is exactly the value computed afresh for that instant, except
// the frames filled by speed_frames (whose nutation is within 1e-17 rad).
#pragma once

#include <expected>

#include "astronomy/ephemeris_file/compact.hpp"
#include "astronomy/positions/error.hpp"
#include "astronomy/positions/frames.hpp"

namespace tellavor::astronomy {

class InstantMemo {
 public:
  // frame_at_instant(jd_tt).
  FrameAtInstant frame(double jd_tt) noexcept;
  // Fills the frames of the five instants of a speed's central difference
  // around jd_tt with step h at once (frames_for_speed).
  void speed_frames(double jd_tt, double h) noexcept;
  // jd_tt + tdb_minus_tt(jd_tt) / 86400.
  double tdb(double jd_tt) noexcept;
  // source.state(naif, tdb(jd_tt)) for the observer bodies; successes are kept,
  // failures are asked for again. One memo serves one source only.
  std::expected<StateVector, JplError> state_at_tdb(const EphemerisSource& source, std::int32_t naif,
                                                    double jd_tt) noexcept;

 private:
  struct Entry {
    double tt = 0;
    bool have_frame = false, have_earth = false, have_sun = false;
    double tdb = 0;
    FrameAtInstant frame{};
    StateVector earth{}, sun{};
  };
  Entry* find(double jd_tt) noexcept;  // nullptr when the memo is full

  static constexpr int CAPACITY = 8;
  Entry entries_[CAPACITY];
  int count_ = 0;
};

}  // namespace tellavor::astronomy
