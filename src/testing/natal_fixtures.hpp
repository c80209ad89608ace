// Shared inputs for the natal_chart tests and benchmarks: a resolver that finds
// resources in one folder and a complete request for a chart of Moscow.
#pragma once

#include <filesystem>

#include "src/natal_chart.hpp"

namespace tellavor::app::testing {

// Resolves every resource name to a file of that name in `dir`.
ResolveResource resolver_in(std::filesystem::path dir);

// A birth in Moscow on 1990-05-17 at 14:30 local time, every field filled.
NatalInput moscow();

}  // namespace tellavor::app::testing
