// Loads the bundled compact ephemeris from the source tree once.
#include "astronomy/positions/testing/bundled_ephemeris.hpp"

#include <optional>

namespace tellavor::astronomy::testing {

const CompactEphemeris* bundled_ephemeris() {
  static const std::optional<CompactEphemeris> loaded = []() -> std::optional<CompactEphemeris> {
    auto e = load_compact(TELLAVOR_SOURCE_DIR "/resources/de441-1800-2200.ephem");
    if (!e) return std::nullopt;
    return std::move(*e);
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace tellavor::astronomy::testing
