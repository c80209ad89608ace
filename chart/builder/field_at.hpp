// at(field[, index]): the part of a declaration a builder diagnostic points to,
// kept short because almost every raise names one. For the builder's own files.
#pragma once

#include <cstdint>

#include "chart/builder/diagnostics.hpp"

namespace tellavor::chart {

constexpr FieldRef at(PathField field, std::uint64_t index = 0) { return FieldRef{field, index}; }

}  // namespace tellavor::chart
