// The bundled compact ephemeris (resources/de441-1800-2200.ephem), loaded
// once per test or benchmark process, for whole-chart checks.
#pragma once

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::astronomy::testing {

// nullptr when the file cannot be loaded (the caller reports why).
const CompactEphemeris* bundled_ephemeris();

}  // namespace tellavor::astronomy::testing
