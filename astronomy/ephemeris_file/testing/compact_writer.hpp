// Test support: writes compact ephemeris files of the exact expected layout
// (compact or full) whose records encode known quadratics in time, so that
// tests know every state the file should give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <span>
#include <string>

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::astronomy::testing {

// The quadratic that directory entry `entry` (0..27) encodes on `axis`:
// value in km at TDB seconds t, and its rate in km/s.
double encoded_position(std::size_t entry, std::size_t axis, double t);
double encoded_velocity(std::size_t entry, std::size_t axis, double t);

// Called for every record after it is filled: the record's words (midpoint,
// half-length, x, y, z coefficients); tests damage records through it.
using RecordHook =
    std::function<void(std::size_t entry, std::uint64_t record, std::span<double> words)>;

// Fills `words` with record `i` of an entry as this helper encodes it
// (midpoint, half-length, coefficients); i may lie outside the entry's
// records, as a source kernel's neighbouring records do.
void encode_record(std::size_t entry, const SegmentEntry& segment, std::int64_t i,
                   std::span<double> words);

struct CompactFileOptions {
  bool full = false;  // the full layout (years 0 to 2300, 250 MB)
  // Another range [A, B] than the two layouts' (a file no loader accepts,
  // the shape a converter writes for that range).
  std::optional<std::pair<double, double>> range;
  SourceDigests digests = built_in_source_digests();
  RecordHook hook;  // may be empty
  bool uppercase_trailer = false;
};

// Writes the file; false when the file cannot be written.
bool write_compact_file(const std::string& path, const CompactFileOptions& options = {});

// Rewrites the SHA-256 trailer of an existing file to match its contents
// (after a test changed some record bytes); false when it cannot.
bool reseal_compact_file(const std::string& path);

// A fresh directory for one test process's files, removed by the caller.
std::string scratch_directory(const std::string& name);

}  // namespace tellavor::astronomy::testing
