// Test support: a tiny writer of NAIF DAF/SPK kernels with type 2 segments,
// and kernels shaped like DE441's two parts for any range of the compact
// layout, with records encoded as the engine's compact-file test helper does.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::tools::testing {

struct TestSegment {
  double start = 0, end = 0;  // summary coverage, s
  std::int32_t target = 0, centre = 0, frame = 1, type = 2;
  double init = 0, interval = 0;    // trailer words
  double record_size = 0;           // trailer word; words per record
  double record_count = 0;          // trailer word
  std::vector<double> records;      // record_count * record_size words
};

struct TestKernel {
  std::string format = "LTL-IEEE";  // LOCFMT
  std::string internal_name = "TELLAVOR TEST KERNEL";
  std::vector<TestSegment> segments;  // at most 25
};

bool write_kernel(const std::string& path, const TestKernel& kernel);

// Part `part` (1 or 2) of a DE441-shaped pair covering the range [a, b]:
// the fourteen segments with `margin` extra records on each side, records
// encoded as astronomy::testing::encode_record does for the matching entry
// of expected_compact_layout(a, b). Converting both parts gives the file
// that astronomy::testing::write_compact_file writes for [a, b].
TestKernel de441_shaped_part(int part, double a, double b, int margin = 2);

}  // namespace tellavor::tools::testing
