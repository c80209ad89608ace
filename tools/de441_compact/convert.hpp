// Cutting the compact ephemeris file from two DE441-shaped SPK kernels:
// the fourteen type 2 segments of each kernel are checked against the
// segment table and their records on the layout's range copied verbatim.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::tools {

// Reported once per segment when all of its records are written.
struct SegmentDone {
  int part = 0;          // 1 or 2
  std::size_t row = 0;   // 0..13, the row of the segment table
  std::int32_t target = 0;
  std::int32_t centre = 0;
  std::uint64_t records = 0;
};
using ProgressFn = std::function<void(const SegmentDone&)>;

struct ConvertResult {
  astronomy::SourceDigests digests{};  // SHA-256 of each kernel, written into the header
  std::uint64_t bytes = 0;             // size of the written file
};

// Writes the file for the range [range_start, range_end] (TDB s from J2000;
// the compact or full layout's range) to `out`. The file appears under its
// name only when complete; on failure nothing is left behind. Messages name
// the kernel, the segment and the reason.
std::expected<ConvertResult, std::string> convert_kernels(const std::string& part1,
                                                          const std::string& part2,
                                                          const std::string& out,
                                                          double range_start, double range_end,
                                                          const ProgressFn& progress = {});

// The usual label of a NAIF code in messages ("301 (Moon)").
std::string body_label(std::int32_t naif);

}  // namespace tellavor::tools
