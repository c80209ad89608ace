// Layout, loading and verification of the compact ephemeris file. The
// header and directory are computed from built-in constants and compared
// byte for byte; the SHA-256 trailer covers everything before it.
#include "astronomy/ephemeris_file/compact.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"
#include "astronomy/ephemeris_file/source_digests.hpp"

namespace tellavor::astronomy {
namespace {

constexpr std::string_view MAGIC = "EPHEM441";
constexpr std::uint8_t FORMAT_VERSION = 0x01;
constexpr std::string_view METADATA_LINE = "LE J2000 ICRF TDB s km km/s SPK2\n";
static_assert(MAGIC.size() + 1 + METADATA_LINE.size() == 42);

constexpr SourceDigests make_built_in_digests() {
  SourceDigests d{};
  for (std::size_t i = 0; i < 64; ++i) {
    d[0][i] = EPHEMERIS_SOURCE_DIGEST_1[i];
    d[1][i] = EPHEMERIS_SOURCE_DIGEST_2[i];
  }
  return d;
}
constexpr SourceDigests BUILT_IN_DIGESTS = make_built_in_digests();

// Little-endian stores into the expected prefix.
template <typename T>
void put(std::uint8_t* at, T v) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(at, &v, sizeof v);
}

// Truncation toward zero into an unsigned count; negative or NaN gives 0.
std::uint64_t to_count(double v) {
  if (!(v >= 1.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint64_t>(v);
}

JplError os_error(int code) {
  return JplError::io(std::system_category().message(code) + " (os error " +
                      std::to_string(code) + ")");
}

// Closes the descriptor on every path out of load_compact.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
}

}  // namespace

const SourceDigests& built_in_source_digests() noexcept { return BUILT_IN_DIGESTS; }

std::string debug_form(const JplError& e) {
  std::string out;
  switch (e.kind) {
    case JplError::Kind::Io:
      out = "Io(";
      append_escaped(out, e.text);
      out += ')';
      break;
    case JplError::Kind::InvalidKernel:
      out = "InvalidKernel(";
      append_escaped(out, e.text);
      out += ')';
      break;
    case JplError::Kind::MissingBody:
      out = "MissingBody(" + std::to_string(e.naif) + ")";
      break;
    case JplError::Kind::OutsideCoverage: out = "OutsideCoverage"; break;
    case JplError::Kind::NonFinite: out = "NonFinite"; break;
  }
  return out;
}

CompactLayout expected_compact_layout(double a, double b) noexcept {
  return expected_compact_layout(a, b, BUILT_IN_DIGESTS);
}

CompactLayout expected_compact_layout(double a, double b, const SourceDigests& digests) noexcept {
  CompactLayout layout;
  std::uint8_t* p = layout.prefix.data();
  std::memcpy(p, MAGIC.data(), MAGIC.size());
  p[8] = FORMAT_VERSION;
  std::memcpy(p + 9, METADATA_LINE.data(), METADATA_LINE.size());
  std::memcpy(p + 42, digests[0].data(), 64);
  std::memcpy(p + 106, digests[1].data(), 64);

  std::uint64_t offset = COMPACT_PREFIX_BYTES;
  std::size_t n = 0;
  for (const SourceCoverage& cover : SOURCE_COVERAGE) {
    const double s = std::max(a, cover.start);
    const double e = std::min(b, cover.end);
    for (const KernelSegment& seg : KERNEL_SEGMENTS) {
      const double delta = seg.interval_days != 0 ? seg.interval_days * 86400.0
                                                  : cover.end - cover.start;
      const double first = cover.start + std::floor((s - cover.start) / delta) * delta;
      const std::uint64_t count =
          to_count(std::min(std::floor((e - first) / delta) + 1.0, (cover.end - first) / delta));
      const std::uint64_t words = 3 * std::uint64_t{seg.degree} + 5;

      std::uint8_t* d = p + COMPACT_HEADER_BYTES + n * COMPACT_ENTRY_BYTES;
      put<std::int32_t>(d + 0, seg.target);
      put<std::int32_t>(d + 4, seg.centre);
      put<double>(d + 8, s);
      put<double>(d + 16, e);
      put<double>(d + 24, first);
      put<double>(d + 32, delta);
      put<std::uint32_t>(d + 40, seg.degree);
      put<std::uint32_t>(d + 44, static_cast<std::uint32_t>(count));
      put<std::uint64_t>(d + 48, offset);
      layout.directory[n] = SegmentEntry{s, e, offset, first, delta, words, count,
                                         seg.target, seg.centre};
      offset += count * words * 8;
      ++n;
    }
  }
  layout.data_end = offset;
  return layout;
}

std::expected<CompactEphemeris, JplError> load_compact(const std::string& path) {
  return load_compact(path, BUILT_IN_DIGESTS);
}

std::expected<CompactEphemeris, JplError> load_compact(const std::string& path,
                                                       const SourceDigests& digests) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(os_error(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error(errno));
  const auto size = static_cast<std::uint64_t>(info.st_size);

  CompactLayout layout = expected_compact_layout(FULL_RANGE_START, FULL_RANGE_END, digests);
  bool compact = false;
  if (size != layout.data_end + COMPACT_TRAILER_BYTES) {
    layout = expected_compact_layout(COMPACT_RANGE_START, COMPACT_RANGE_END, digests);
    compact = true;
    if (size != layout.data_end + COMPACT_TRAILER_BYTES) {
      return std::unexpected(JplError::invalid_kernel("compact length"));
    }
  }

  // Read in slices and hash each slice while it is still in cache; the
  // digest covers [0, size - 64). One byte past the expected size is asked
  // for so that a file that grew since fstat is noticed.
  const std::size_t expected = static_cast<std::size_t>(size);
  const std::size_t hashed_end = expected - COMPACT_TRAILER_BYTES;
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
  Sha256 hasher;
  std::size_t got = 0;
  constexpr std::size_t SLICE = std::size_t{1} << 20;
  while (got < expected) {
    const std::size_t want = std::min(SLICE, expected - got);
    const ssize_t r = ::read(file.fd, buffer.get() + got, want);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (r == 0) break;
    const std::size_t from = got;
    got += static_cast<std::size_t>(r);
    if (from < hashed_end) {
      hasher.update(std::span(buffer.get() + from, std::min(got, hashed_end) - from));
    }
  }
  if (got == expected) {
    std::uint8_t extra = 0;
    for (;;) {
      const ssize_t r = ::read(file.fd, &extra, 1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return std::unexpected(os_error(errno));
      got += static_cast<std::size_t>(r);
      break;
    }
  }
  if (got != expected ||
      std::memcmp(buffer.get(), layout.prefix.data(), COMPACT_PREFIX_BYTES) != 0) {
    return std::unexpected(JplError::invalid_kernel("compact v1 length, metadata or directory"));
  }
  const std::array<char, 64> hex = sha256_hex(hasher.finish());
  if (std::memcmp(hex.data(), buffer.get() + hashed_end, 64) != 0) {
    return std::unexpected(JplError::invalid_kernel("compact SHA-256"));
  }
  return CompactEphemeris(layout.directory, std::move(buffer), expected, compact);
}

std::pair<double, double> CompactEphemeris::supported_jd_range() const noexcept {
  return compact_ ? COMPACT_SUPPORTED_JD_RANGE : FULL_SUPPORTED_JD_RANGE;
}

std::expected<StateVector, JplError> CompactEphemeris::state(std::int32_t naif,
                                                             double jd_tdb) const noexcept {
  return compact_state(*this, naif, jd_tdb);
}

std::expected<StateVector, JplError> compact_state(const CompactEphemeris& eph, std::int32_t naif,
                                                   double jd_tdb) noexcept {
  const double t = (jd_tdb - 2451545.0) * 86400.0;
  if (!std::isfinite(t)) return std::unexpected(JplError::non_finite());
  StateVector sum;
  if (naif == 0) return sum;

  const auto& dir = eph.directory();
  const std::uint8_t* data = eph.data().data();
  std::int32_t body = naif;
  // A chain is at most two links long in this directory; the bound keeps a
  // malformed chain from looping.
  for (std::size_t link = 0; link < COMPACT_DIRECTORY_ENTRIES; ++link) {
    const SegmentEntry* entry = nullptr;
    bool known = false;
    for (std::size_t k = dir.size(); k-- > 0;) {
      if (dir[k].target != body) continue;
      known = true;
      if (dir[k].start <= t && t <= dir[k].end) {
        entry = &dir[k];
        break;
      }
    }
    if (entry == nullptr) {
      return std::unexpected(known ? JplError::outside_coverage() : JplError::missing_body(body));
    }

    const double pos = std::floor((t - entry->first_record_start) / entry->interval);
    std::uint64_t i = 0;
    if (pos > 0) {
      i = pos >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                        : static_cast<std::uint64_t>(pos);
    }
    if (entry->record_count == 0 || entry->words_per_record > 44 ||
        entry->words_per_record < 8) {
      return std::unexpected(JplError::invalid_kernel("compact record interval"));
    }
    i = std::min(i, entry->record_count - 1);

    double rec[44];
    std::memcpy(rec, data + entry->offset + i * entry->words_per_record * 8,
                entry->words_per_record * 8);
    const double mid = rec[0];
    const double half = rec[1];
    if (mid != entry->first_record_start + (static_cast<double>(i) + 0.5) * entry->interval ||
        half != entry->interval * 0.5 || !(std::fabs(t - mid) <= half)) {
      return std::unexpected(JplError::invalid_kernel("compact record interval"));
    }

    const double s = (t - mid) / half;
    const std::size_t n = (entry->words_per_record - 5) / 3 + 1;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const double* c = rec + 2 + axis * n;
      double b1 = 0, b2 = 0, d1 = 0, d2 = 0;  // b(k+1), b(k+2), d(k+1), d(k+2)
      for (std::size_t k = n - 1; k >= 1; --k) {
        const double bk = 2.0 * s * b1 - b2 + c[k];
        const double dk = 2.0 * s * d1 - d2 + 2.0 * b1;
        b2 = b1;
        b1 = bk;
        d2 = d1;
        d1 = dk;
      }
      sum.position[axis] += s * b1 - b2 + c[0];
      sum.velocity[axis] += (s * d1 - d2 + b1) / half;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(sum.position[axis]) || !std::isfinite(sum.velocity[axis])) {
        return std::unexpected(JplError::invalid_kernel("nonfinite compact state"));
      }
    }
    body = entry->centre;
    if (body == 0) return sum;
  }
  return std::unexpected(JplError::invalid_kernel("compact record interval"));
}

}  // namespace tellavor::astronomy
