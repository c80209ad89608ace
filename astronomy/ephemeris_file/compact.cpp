// Layout, loading and verification of the compact ephemeris file. The
// header and directory are computed from built-in constants and compared
// byte for byte; the SHA-256 trailer covers everything before it.
#include "astronomy/ephemeris_file/compact.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"
#include "astronomy/ephemeris_file/source_digests.hpp"
#include "astronomy/time/rounding.hpp"
#include "platform/json/messages.hpp"

namespace tellavor::astronomy {
namespace {

using platform::json::append_debug_quoted;

constexpr std::string_view MAGIC = "EPHEM441";
constexpr std::uint8_t FORMAT_VERSION = 0x01;
constexpr std::string_view METADATA_LINE = "LE J2000 ICRF TDB s km km/s SPK2\n";
static_assert(MAGIC.size() + 1 + METADATA_LINE.size() == 42);

constexpr SourceDigests make_built_in_digests() {
  SourceDigests d{};
  for (std::size_t i = 0; i < 64; ++i) {
    d[0][i] = SOURCE_DIGESTS[0][i];
    d[1][i] = SOURCE_DIGESTS[1][i];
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

// The file's buffer, in ordinary pages. Advised for transparent huge pages
// it loaded faster only in a process started right after another one (28
// against 45 ms on the test machine); in a program started after a pause,
// which is when a user waits for the first chart, the kernel compacted memory
// for each 2 MiB page while faulting them in and the load took 130-190 ms
// against 50-75 ms in ordinary pages.
CompactBuffer allocate_buffer(std::size_t size) {
  return CompactBuffer(static_cast<std::uint8_t*>(std::malloc(size)));
}

}  // namespace

void CompactBufferFree::operator()(std::uint8_t* p) const noexcept { std::free(p); }

const SourceDigests& built_in_source_digests() noexcept { return BUILT_IN_DIGESTS; }

std::string debug_form(const JplError& e) {
  std::string out;
  switch (e.kind) {
    case JplError::Kind::Io:
      out = "Io(";
      append_debug_quoted(out, e.text);
      out += ')';
      break;
    case JplError::Kind::InvalidKernel:
      out = "InvalidKernel(";
      append_debug_quoted(out, e.text);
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
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
  // (forever, with the caller's lock held). Only a regular file is read, and
  // its reads are made blocking again.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return std::unexpected(os_error(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(JplError::io("not a regular file"));
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(os_error(errno));
  }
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
  CompactBuffer buffer = allocate_buffer(expected);
  if (!buffer) return std::unexpected(os_error(ENOMEM));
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

namespace {

// One link of a centre chain: the record that serves it and its argument.
struct Link {
  const std::uint8_t* rec;  // the record's words, in the loaded buffer
  double s;
  double half;
  std::size_t n;  // coefficients per axis
};

double word(const std::uint8_t* rec, std::size_t k) noexcept {
  double v;
  std::memcpy(&v, rec + 8 * k, sizeof v);
  return v;
}

// Finds the entry for `body` at t and checks its record.
std::expected<std::int32_t, JplError> resolve(const CompactEphemeris& eph, std::int32_t body,
                                              double t, Link& link) noexcept {
  const auto& dir = eph.directory();
  const SegmentEntry* entry = nullptr;
  bool known = false;
  // Last to first, so that source 2 wins inside the overlap.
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
  if (entry->record_count == 0 || entry->words_per_record > 44 || entry->words_per_record < 8) {
    return std::unexpected(JplError::invalid_kernel("compact record interval"));
  }
  const double pos = detail::floor_fast((t - entry->first_record_start) / entry->interval);
  std::uint64_t i = 0;
  if (pos > 0) {
    i = pos >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(pos);
  }
  i = std::min(i, entry->record_count - 1);
  link.rec = eph.data().data() + entry->offset + i * entry->words_per_record * 8;
  const double mid = word(link.rec, 0);
  const double half = word(link.rec, 1);
  if (mid != entry->first_record_start + (static_cast<double>(i) + 0.5) * entry->interval ||
      half != entry->interval * 0.5 || !(std::fabs(t - mid) <= half)) {
    return std::unexpected(JplError::invalid_kernel("compact record interval"));
  }
  link.s = (t - mid) / half;
  link.half = half;
  link.n = (entry->words_per_record - 5) / 3 + 1;
  return entry->centre;
}

// Clenshaw's recurrence for the value and the derivative of each axis with
// N coefficients c(0..N-1): b(k) = 2s b(k+1) - b(k+2) + c(k),
// d(k) = 2s d(k+1) - d(k+2) + 2 b(k+1); value = s b(1) - b(2) + c(0),
// derivative = (s d(1) - d(2) + b(1)) / half. N is fixed at compile time
// and the three axes run side by side, so the six dependency chains stay
// in registers and overlap.
template <std::size_t N>
void clenshaw(const Link& l, double (&value)[3], double (&rate)[3]) noexcept {
  const std::uint8_t* cx = l.rec + 16;
  const std::uint8_t* cy = cx + 8 * N;
  const std::uint8_t* cz = cy + 8 * N;
  const double s = l.s;
  double bx1 = 0, bx2 = 0, dx1 = 0, dx2 = 0;
  double by1 = 0, by2 = 0, dy1 = 0, dy2 = 0;
  double bz1 = 0, bz2 = 0, dz1 = 0, dz2 = 0;
  for (std::size_t k = N - 1; k >= 1; --k) {
    const double bx = 2.0 * s * bx1 - bx2 + word(cx, k);
    const double by = 2.0 * s * by1 - by2 + word(cy, k);
    const double bz = 2.0 * s * bz1 - bz2 + word(cz, k);
    const double dx = 2.0 * s * dx1 - dx2 + 2.0 * bx1;
    const double dy = 2.0 * s * dy1 - dy2 + 2.0 * by1;
    const double dz = 2.0 * s * dz1 - dz2 + 2.0 * bz1;
    bx2 = bx1; bx1 = bx; by2 = by1; by1 = by; bz2 = bz1; bz1 = bz;
    dx2 = dx1; dx1 = dx; dy2 = dy1; dy1 = dy; dz2 = dz1; dz1 = dz;
  }
  value[0] = s * bx1 - bx2 + word(cx, 0);
  value[1] = s * by1 - by2 + word(cy, 0);
  value[2] = s * bz1 - bz2 + word(cz, 0);
  rate[0] = (s * dx1 - dx2 + bx1) / l.half;
  rate[1] = (s * dy1 - dy2 + by1) / l.half;
  rate[2] = (s * dz1 - dz2 + bz1) / l.half;
}

// Coefficient counts of the segment table: 14, 10, 13, 11, 8, 7, 6, 2.
void evaluate(const Link& l, double (&value)[3], double (&rate)[3]) noexcept {
  switch (l.n) {
    case 2: clenshaw<2>(l, value, rate); break;
    case 6: clenshaw<6>(l, value, rate); break;
    case 7: clenshaw<7>(l, value, rate); break;
    case 8: clenshaw<8>(l, value, rate); break;
    case 10: clenshaw<10>(l, value, rate); break;
    case 11: clenshaw<11>(l, value, rate); break;
    case 13: clenshaw<13>(l, value, rate); break;
    case 14: clenshaw<14>(l, value, rate); break;
    default:  // not in the table; the same recurrence with n read at run time
      for (std::size_t a = 0; a < 3; ++a) {
        const std::uint8_t* c = l.rec + 16 + 8 * a * l.n;
        double b1 = 0, b2 = 0, d1 = 0, d2 = 0;
        for (std::size_t k = l.n - 1; k >= 1; --k) {
          const double bk = 2.0 * l.s * b1 - b2 + word(c, k);
          const double dk = 2.0 * l.s * d1 - d2 + 2.0 * b1;
          b2 = b1;
          b1 = bk;
          d2 = d1;
          d1 = dk;
        }
        value[a] = l.s * b1 - b2 + word(c, 0);
        rate[a] = (l.s * d1 - d2 + b1) / l.half;
      }
      break;
  }
}

}  // namespace

std::expected<StateVector, JplError> compact_state(const CompactEphemeris& eph, std::int32_t naif,
                                                   double jd_tdb) noexcept {
  const double t = (jd_tdb - 2451545.0) * 86400.0;
  if (!std::isfinite(t)) return std::unexpected(JplError::non_finite());
  StateVector sum;
  if (naif == 0) return sum;

  // Every chain of this directory has one or two links (301 -> 3 -> 0).
  // Both records are found before either is evaluated, so the two
  // evaluations can overlap; the sums and their checks then follow the
  // chain in order, so the first failure along the chain is reported.
  constexpr std::size_t MAX_LINKS = 2;
  Link links[MAX_LINKS];
  std::size_t count = 0;
  std::optional<JplError> failure;
  std::int32_t body = naif;
  while (body != 0) {
    if (count == MAX_LINKS) {
      failure = JplError::invalid_kernel("compact record interval");
      break;
    }
    const auto centre = resolve(eph, body, t, links[count]);
    if (!centre) {
      failure = centre.error();
      break;
    }
    ++count;
    body = *centre;
  }

  double value[MAX_LINKS][3];
  double rate[MAX_LINKS][3];
  for (std::size_t j = 0; j < count; ++j) evaluate(links[j], value[j], rate[j]);
  for (std::size_t j = 0; j < count; ++j) {
    for (std::size_t a = 0; a < 3; ++a) {
      sum.position[a] += value[j][a];
      sum.velocity[a] += rate[j][a];
    }
    for (std::size_t a = 0; a < 3; ++a) {
      if (!std::isfinite(sum.position[a]) || !std::isfinite(sum.velocity[a])) {
        return std::unexpected(JplError::invalid_kernel("nonfinite compact state"));
      }
    }
  }
  if (failure) return std::unexpected(*failure);
  return sum;
}

}  // namespace tellavor::astronomy
