// Per-computation memo of instant-only quantities.
#include "astronomy/positions/instant_memo.hpp"

#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {

// Each method looks up its instant here first, by exact equality, and a new entry gets its TDB at
// once, its frame and states only on demand. Nothing is evicted: after eight distinct instants a
// new one yields nullptr, and the methods that return a value compute it directly without keeping
// it.
InstantMemo::Entry* InstantMemo::find(double jd_tt) noexcept {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].tt == jd_tt) return &entries_[i];
  if (count_ == CAPACITY) return nullptr;
  Entry& e = entries_[count_++];
  e = Entry{};
  e.tt = jd_tt;
  e.tdb = jd_tt + tdb_minus_tt(jd_tt) / 86400.0;
  return &e;
}

FrameAtInstant InstantMemo::frame(double jd_tt) noexcept {
  Entry* e = find(jd_tt);
  if (!e) return frame_at_instant(jd_tt);
  if (!e->have_frame) {
    e->frame = frame_at_instant(jd_tt);
    e->have_frame = true;
  }
  return e->frame;
}

void InstantMemo::speed_frames(double jd_tt, double h) noexcept {
  // The order must match that of frames_for_speed, because the loop pairs the two arrays by index.
  const std::array<double, 5> tts = {jd_tt, jd_tt + h, jd_tt - h, jd_tt + 2 * h, jd_tt - 2 * h};
  const std::array<FrameAtInstant, 5> frames = frames_for_speed(jd_tt, h);
  for (std::size_t k = 0; k < tts.size(); ++k) {
    // Once the memo is full the frame is dropped, and frame() computes that instant in full.
    if (Entry* e = find(tts[k])) {
      e->frame = frames[k];
      e->have_frame = true;
    }
  }
}

double InstantMemo::tdb(double jd_tt) noexcept {
  const Entry* e = find(jd_tt);
  return e ? e->tdb : jd_tt + tdb_minus_tt(jd_tt) / 86400.0;
}

std::expected<StateVector, JplError> InstantMemo::state_at_tdb(const EphemerisSource& source,
                                                               std::int32_t naif,
                                                               double jd_tt) noexcept {
  Entry* e = find(jd_tt);
  if (!e) return source.state(naif, jd_tt + tdb_minus_tt(jd_tt) / 86400.0);
  bool* have = naif == 399 ? &e->have_earth : naif == 10 ? &e->have_sun : nullptr;
  // For a body such as 301 this points at sun, but have is null, so that state is neither read nor
  // overwritten.
  StateVector* kept = naif == 399 ? &e->earth : &e->sun;
  if (have && *have) return *kept;
  auto st = source.state(naif, e->tdb);
  if (st && have) {
    *kept = *st;
    *have = true;
  }
  return st;
}

}  // namespace tellavor::astronomy
