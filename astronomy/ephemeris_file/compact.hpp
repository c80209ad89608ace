// The compact ephemeris file "de441-1800-2200.ephem": its layout (computed
// from built-in constants, never parsed), its loader with SHA-256 check, and
// the evaluation of barycentric states from its Chebyshev records.
// Times are TDB seconds from J2000, positions km, velocities km/s, ICRF axes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tellavor::astronomy {

// Failure of loading or evaluating the ephemeris.
struct JplError {
  enum class Kind {
    Io,               // the operating system failed to open, measure or read
    InvalidKernel,    // not the expected file, or an inconsistent record
    MissingBody,      // no segment has this target
    OutsideCoverage,  // segments exist, none covers the instant
    NonFinite,        // the instant is not finite
  };
  Kind kind = Kind::NonFinite;
  std::string text;       // Io and InvalidKernel
  std::int32_t naif = 0;  // MissingBody

  static JplError io(std::string text) { return {Kind::Io, std::move(text), 0}; }
  static JplError invalid_kernel(std::string text) {
    return {Kind::InvalidKernel, std::move(text), 0};
  }
  static JplError missing_body(std::int32_t naif) { return {Kind::MissingBody, {}, naif}; }
  static JplError outside_coverage() { return {Kind::OutsideCoverage, {}, 0}; }
  static JplError non_finite() { return {Kind::NonFinite, {}, 0}; }

  friend bool operator==(const JplError&, const JplError&) = default;
};

// Debug form for messages: Io("..."), InvalidKernel("compact length"),
// MissingBody(301), OutsideCoverage, NonFinite.
std::string debug_form(const JplError& e);

// One directory entry as held in memory.
struct SegmentEntry {
  double start = 0;                  // clipped coverage, s
  double end = 0;                    // s
  std::uint64_t offset = 0;          // absolute byte offset of the first record
  double first_record_start = 0;     // s; may lie before `start`
  double interval = 0;               // record length, s
  std::uint64_t words_per_record = 0;  // 3 * degree + 5
  std::uint64_t record_count = 0;
  std::int32_t target = 0;           // NAIF codes
  std::int32_t centre = 0;

  friend bool operator==(const SegmentEntry&, const SegmentEntry&) = default;
};

inline constexpr std::size_t COMPACT_HEADER_BYTES = 170;
inline constexpr std::size_t COMPACT_DIRECTORY_ENTRIES = 28;
inline constexpr std::size_t COMPACT_ENTRY_BYTES = 56;
inline constexpr std::size_t COMPACT_PREFIX_BYTES =
    COMPACT_HEADER_BYTES + COMPACT_DIRECTORY_ENTRIES * COMPACT_ENTRY_BYTES;  // 1738
inline constexpr std::size_t COMPACT_TRAILER_BYTES = 64;

// Time ranges [A, B] (TDB seconds from J2000) of the two accepted layouts.
inline constexpr double FULL_RANGE_START = -63114292800.0;
inline constexpr double FULL_RANGE_END = 9498772800.0;
inline constexpr double COMPACT_RANGE_START = -6311563200.0;
inline constexpr double COMPACT_RANGE_END = 6343099200.0;

// One row of the segment table shared by both source kernels.
struct KernelSegment {
  std::int32_t target;
  std::int32_t centre;
  std::uint32_t interval_days;  // 0: one record over the whole source coverage
  std::uint32_t degree;
};
inline constexpr std::array<KernelSegment, 14> KERNEL_SEGMENTS{{
    {1, 0, 8, 13},    {2, 0, 16, 9},    {3, 0, 16, 12},  {4, 0, 32, 10},   {5, 0, 32, 7},
    {6, 0, 32, 6},    {7, 0, 32, 5},    {8, 0, 32, 5},   {9, 0, 32, 5},    {10, 0, 16, 10},
    {301, 3, 4, 12},  {399, 3, 4, 12},  {199, 1, 0, 1},  {299, 2, 0, 1},
}};

// Coverage [start, end] of each source kernel, TDB seconds from J2000.
struct SourceCoverage {
  double start;
  double end;
};
inline constexpr std::array<SourceCoverage, 2> SOURCE_COVERAGE{{
    {-479654827200.0, -960120000.0},
    {-962884800.0, 479387937600.0},
}};

// The two source-kernel identifiers carried in the header: 64 lowercase
// hexadecimal characters each (the SHA-256 of each source kernel).
using SourceDigests = std::array<std::array<char, 64>, 2>;

// The identifiers this build accepts (a build setting).
const SourceDigests& built_in_source_digests() noexcept;

// What a file of the range [A, B] must look like.
struct CompactLayout {
  std::array<std::uint8_t, COMPACT_PREFIX_BYTES> prefix{};  // header and directory
  std::array<SegmentEntry, COMPACT_DIRECTORY_ENTRIES> directory{};
  std::uint64_t data_end = 0;  // file size is data_end + 64
};

// Expected header, directory and data end for [A, B] with this build's
// source digests; the second form takes the digests explicitly (used by
// whatever writes a file from two given kernels).
CompactLayout expected_compact_layout(double a, double b) noexcept;
CompactLayout expected_compact_layout(double a, double b, const SourceDigests& digests) noexcept;

// Barycentric state: position km, velocity km/s, ICRF, relative to NAIF 0.
struct StateVector {
  std::array<double, 3> position{};
  std::array<double, 3> velocity{};
  friend bool operator==(const StateVector&, const StateVector&) = default;
};

// Anything that gives barycentric states of bodies by NAIF code.
class EphemerisSource {
 public:
  virtual ~EphemerisSource() = default;
  // Half-open range [first, end) of Julian days (taken as UT) supported.
  virtual std::pair<double, double> supported_jd_range() const noexcept = 0;
  // State of `naif` at the TDB Julian day relative to the barycentre.
  virtual std::expected<StateVector, JplError> state(std::int32_t naif,
                                                     double jd_tdb) const noexcept = 0;

 protected:
  EphemerisSource() = default;
  EphemerisSource(const EphemerisSource&) = default;
  EphemerisSource& operator=(const EphemerisSource&) = default;
};

// Supported ranges (UT Julian days) by layout.
inline constexpr std::pair<double, double> FULL_SUPPORTED_JD_RANGE{1721057.5, 2561482.5};
inline constexpr std::pair<double, double> COMPACT_SUPPORTED_JD_RANGE{2378496.5, 2524958.5};

// Owner of the loaded bytes (allocated by the loader with std::malloc).
struct CompactBufferFree {
  void operator()(std::uint8_t* p) const noexcept;
};
using CompactBuffer = std::unique_ptr<std::uint8_t[], CompactBufferFree>;

// The verified file in memory; never changes once loaded. Move-only (it
// owns the whole file, tens of megabytes).
class CompactEphemeris final : public EphemerisSource {
 public:
  CompactEphemeris(CompactEphemeris&&) noexcept = default;
  CompactEphemeris& operator=(CompactEphemeris&&) noexcept = default;
  CompactEphemeris(const CompactEphemeris&) = delete;
  CompactEphemeris& operator=(const CompactEphemeris&) = delete;
  ~CompactEphemeris() override = default;

  const std::array<SegmentEntry, COMPACT_DIRECTORY_ENTRIES>& directory() const noexcept {
    return directory_;
  }
  std::span<const std::uint8_t> data() const noexcept { return {data_.get(), size_}; }
  bool compact() const noexcept { return compact_; }

  std::pair<double, double> supported_jd_range() const noexcept override;
  std::expected<StateVector, JplError> state(std::int32_t naif,
                                             double jd_tdb) const noexcept override;

 private:
  friend std::expected<CompactEphemeris, JplError> load_compact(const std::string& path,
                                                                const SourceDigests& digests);
  CompactEphemeris(const std::array<SegmentEntry, COMPACT_DIRECTORY_ENTRIES>& directory,
                   CompactBuffer data, std::size_t size, bool compact) noexcept
      : directory_(directory), data_(std::move(data)), size_(size), compact_(compact) {}

  std::array<SegmentEntry, COMPACT_DIRECTORY_ENTRIES> directory_;
  CompactBuffer data_;
  std::size_t size_;
  bool compact_;
};

// Reads and verifies the whole file at `path` (compact or full layout).
// The second form accepts files cut from other source kernels.
std::expected<CompactEphemeris, JplError> load_compact(const std::string& path);
std::expected<CompactEphemeris, JplError> load_compact(const std::string& path,
                                                       const SourceDigests& digests);

// Barycentric state of `naif` at `jd_tdb` from the loaded file: walks the
// centre chain (301 -> 3 -> 0), summing Chebyshev values and derivatives.
std::expected<StateVector, JplError> compact_state(const CompactEphemeris& eph, std::int32_t naif,
                                                   double jd_tdb) noexcept;

}  // namespace tellavor::astronomy
