// The compiled zone data built into the program: one TZif image per zone
// (made by zic at build time) and a name index that also lists every link.
// Defined by the generated zone_index.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tellavor::platform::tz {

struct EmbeddedZone {
  std::string_view name;  // zone or link name
  std::uint32_t offset;   // of its TZif image in embedded_zone_data()
  std::uint32_t size;
};

// Sorted by name, byte-wise.
std::span<const EmbeddedZone> embedded_zones();
std::span<const unsigned char> embedded_zone_data();

}  // namespace tellavor::platform::tz
