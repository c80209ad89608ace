// Writes compact ephemeris files for tests: the layout's own header and
// directory, records holding the Chebyshev form of a quadratic in time per
// entry, and the SHA-256 trailer.
#include "astronomy/ephemeris_file/testing/compact_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"

namespace tellavor::astronomy::testing {
namespace {

// Time is scaled to gigaseconds so the quadratic stays well conditioned.
constexpr double SCALE = 1e9;

// Evaluated as a + u * (b + u * c), with u the time in gigaseconds.
struct Quadratic {
  double a, b, c;  // km, km per Gs, km per Gs^2
};

// Entries run through the 14 kernel segments once per source. Entry 15 is source 1, segment 1; on
// axis 2 its b is 10 * 16 - 2 = 158. No two entry and axis pairs share a b, so a mixed-up lookup
// gives a different curve.
Quadratic quadratic(std::size_t entry, std::size_t axis) {
  const std::size_t source = entry / 14;
  const double target = KERNEL_SEGMENTS[entry % 14].target;
  const double a = target * 1000.0 + static_cast<double>(source) * 100000.0 +
                   static_cast<double>(axis) * 10.0;
  const double b = 10.0 * static_cast<double>(entry + 1) - static_cast<double>(axis);
  // The one-record segments have degree 1 and hold only a straight line.
  const double c = KERNEL_SEGMENTS[entry % 14].degree >= 2 ? 3.0 + static_cast<double>(axis) : 0.0;
  return {a, b, c};
}

}  // namespace

double encoded_position(std::size_t entry, std::size_t axis, double t) {
  const Quadratic q = quadratic(entry, axis);
  const double u = t / SCALE;
  return q.a + u * (q.b + u * q.c);
}

// Derivative of encoded_position(); the outer division by SCALE turns km per Gs into km per
// second.
double encoded_velocity(std::size_t entry, std::size_t axis, double t) {
  const Quadratic q = quadratic(entry, axis);
  return (q.b + 2.0 * q.c * t / SCALE) / SCALE;
}

void encode_record(std::size_t entry, const SegmentEntry& seg, std::int64_t i,
                   std::span<double> words) {
  // The caller reuses one buffer for all records, and coefficients above T2 are not written below,
  // so they must be cleared here.
  std::fill(words.begin(), words.end(), 0.0);
  // Inverts words_per_record = 2 + 3 * n: 44 words give n = 14 coefficients per axis. n must be at
  // least 2, since c[1] is written unconditionally.
  const std::size_t n = (seg.words_per_record - 5) / 3 + 1;
  const double mid = seg.first_record_start + (static_cast<double>(i) + 0.5) * seg.interval;
  const double half = seg.interval * 0.5;
  words[0] = mid;
  words[1] = half;
  // p(t) with t = mid + half * s, written in T0, T1, T2 (s^2 = (T2 + 1) / 2).
  const double m = mid / SCALE;
  const double h = half / SCALE;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const Quadratic q = quadratic(entry, axis);
    double* c = words.data() + 2 + axis * n;
    // The s^2 term splits evenly between T0 and T2. With a = b = 0, c = 4, m = 3, h = 1 the
    // coefficients are 38, 24 and 2, which sum to 64 = 4 * 4^2 at s = 1.
    c[0] = q.a + q.b * m + q.c * (m * m + h * h * 0.5);
    c[1] = q.b * h + 2.0 * q.c * m * h;
    if (n > 2) c[2] = q.c * h * h * 0.5;
  }
}

// An explicit range takes precedence over the full flag. The trailer is the hex digest of every
// byte before it.
bool write_compact_file(const std::string& path, const CompactFileOptions& options) {
  const CompactLayout layout =
      options.range ? expected_compact_layout(options.range->first, options.range->second,
                                              options.digests)
      : options.full
          ? expected_compact_layout(FULL_RANGE_START, FULL_RANGE_END, options.digests)
          : expected_compact_layout(COMPACT_RANGE_START, COMPACT_RANGE_END, options.digests);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  Sha256 hasher;
  std::vector<std::uint8_t> chunk;
  chunk.reserve(1 << 20);
  // Hashes and writes the same chunk once it reaches 1 MiB, which keeps digest and file in step.
  auto emit = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    chunk.insert(chunk.end(), b, b + n);
    if (chunk.size() >= (1 << 20)) {
      hasher.update(chunk);
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  };
  emit(layout.prefix.data(), layout.prefix.size());

  // Sized for the longest record; words_per_record must not exceed 44, as the spans below do not
  // check it.
  std::array<double, 44> words{};
  for (std::size_t e = 0; e < layout.directory.size(); ++e) {
    const SegmentEntry& seg = layout.directory[e];
    for (std::uint64_t i = 0; i < seg.record_count; ++i) {
      encode_record(e, seg, static_cast<std::int64_t>(i), std::span(words.data(), seg.words_per_record));
      // Runs between encoding and emitting, so changes the hook makes to the words reach both the
      // file and the digest.
      if (options.hook) options.hook(e, i, std::span(words.data(), seg.words_per_record));
      emit(words.data(), seg.words_per_record * 8);
    }
  }
  // The remainder below 1 MiB must be hashed before finish().
  hasher.update(chunk);
  out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  std::array<char, 64> hex = sha256_hex(hasher.finish());
  if (options.uppercase_trailer) {
    for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  out.write(hex.data(), 64);
  // Closing flushes the stream, so a late write error still shows in the returned state.
  out.close();
  return static_cast<bool>(out);
}

// Recomputes the trailer over everything but the last 64 bytes, so a file edited in place carries
// a matching digest again. Files shorter than a trailer are rejected.
bool reseal_compact_file(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(f.tellg());
  if (size < 64) return false;
  std::vector<std::uint8_t> bytes(size - 64);
  f.seekg(0);
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto hex = sha256_hex(sha256(bytes));
  f.seekp(static_cast<std::streamoff>(size - 64));
  f.write(hex.data(), 64);
  return static_cast<bool>(f);
}

// The process id keeps concurrent test processes apart. Repeating a name within one process
// returns the same directory with its contents intact.
std::string scratch_directory(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tellavor-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace tellavor::astronomy::testing
