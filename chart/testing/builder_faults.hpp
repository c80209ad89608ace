// Test helpers for the chart builder: the faults of a builder that must fail,
// and their messages as texts. Include from tests only (it reports through GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart/builder/builder.hpp"

namespace tellavor::chart::fixtures {

// The messages of the faults, in order.
inline std::vector<std::string> texts(const std::vector<BuilderError>& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(fmt_builder_error(e));
  return out;
}

// The faults of a builder that must fail; a built chart is a test failure.
inline std::vector<BuilderError> faults(ChartBuilder builder) {
  auto built = build_chart(std::move(builder));
  if (built) {
    ADD_FAILURE() << "chart was built";
    return {};
  }
  return std::move(built.error());
}

}  // namespace tellavor::chart::fixtures
