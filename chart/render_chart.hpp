// The render entry's private copy of a checked chart. It has exactly the fields
// of ChartSpec; once the entry has run, the orientation wheel has an ascendant
// and `aspects` holds freshly computed entries. Layout and writer read it.
#pragma once

#include "chart/model.hpp"

namespace tellavor::chart {

struct RenderChart : ChartSpec {};

}  // namespace tellavor::chart
