// Test helpers: exact longitudes from decimal degree texts ("93", "35.36", "359.5").
#pragma once

#include <string_view>

#include "chart/longitude.hpp"

namespace tellavor::chart::fixtures {

// A longitude from a decimal degree text; the text must be valid.
inline Longitude degrees_lon(std::string_view text) {
  return longitude_from_exact(dms_to_arcseconds({text}, 0).value());
}

// A longitude from degree, minute and second texts.
inline Longitude dms_lon(std::string_view d, std::string_view m, std::string_view s) {
  return longitude_from_exact(dms_to_arcseconds({d, m, s}, 0).value());
}

}  // namespace tellavor::chart::fixtures
