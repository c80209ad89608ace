// The DAF/SPK reader on real kernel excerpts: JPL DE440 (de440s, around
// J2000) and 128 days of DE405, both in the fourteen-segment shape. Their
// records, placed into a compact file, give what the bundled file gives.
#include "tools/de441_compact/daf.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "astronomy/ephemeris_file/testing/compact_writer.hpp"

namespace tellavor::tools {
namespace {

namespace fs = std::filesystem;
using astronomy::KERNEL_SEGMENTS;

std::string fixture(const char* name) {
  return std::string(TELLAVOR_SOURCE_DIR) + "/astronomy/ephemeris_file/fixtures/" + name;
}
std::string bundled() { return std::string(TELLAVOR_SOURCE_DIR) + "/resources/de441-1800-2200.ephem"; }

struct Segment {
  SpkSummary summary;
  Type2Directory dir;
  std::vector<double> words;  // all records
};

struct Fd {
  int fd;
  ~Fd() { ::close(fd); }
};

std::map<std::int32_t, Segment> read_fixture(const std::string& path) {
  Fd f{::open(path.c_str(), O_RDONLY)};
  EXPECT_GE(f.fd, 0) << path;
  std::map<std::int32_t, Segment> out;
  const auto kernel = read_spk_kernel(f.fd, path);
  EXPECT_TRUE(kernel.has_value()) << kernel.error();
  if (!kernel) return out;
  for (const SpkSummary& s : kernel->summaries) {
    const auto dir = read_type2_directory(f.fd, *kernel, s);
    EXPECT_TRUE(dir.has_value()) << dir.error();
    if (!dir) continue;
    auto words = read_words(f.fd, s.begin_address,
                            static_cast<std::size_t>(dir->record_size * dir->record_count));
    EXPECT_TRUE(words.has_value());
    out[s.target] = Segment{s, *dir, words.value_or(std::vector<double>{})};
  }
  return out;
}

void expect_shape(const std::map<std::int32_t, Segment>& segs) {
  ASSERT_EQ(segs.size(), 14u);
  for (const auto& row : KERNEL_SEGMENTS) {
    SCOPED_TRACE(row.target);
    ASSERT_EQ(segs.count(row.target), 1u);
    const Segment& s = segs.at(row.target);
    EXPECT_EQ(s.summary.centre, row.centre);
    EXPECT_EQ(s.summary.type, 2);
    EXPECT_EQ(s.summary.frame, 1);
    EXPECT_EQ(s.dir.record_size, 3.0 * row.degree + 5);
    if (row.interval_days != 0) {
      EXPECT_EQ(s.dir.interval, row.interval_days * 86400.0);
    }
    // Every record on its segment's grid.
    const auto words = static_cast<std::size_t>(s.dir.record_size);
    for (std::size_t k = 0; k < static_cast<std::size_t>(s.dir.record_count); ++k) {
      EXPECT_EQ(s.words[k * words], s.dir.init + (static_cast<double>(k) + 0.5) * s.dir.interval);
      EXPECT_EQ(s.words[k * words + 1], s.dir.interval * 0.5);
    }
  }
}

// A compact file whose source-2 records are the fixture's where the grid
// allows; Mercury and Venus relative to their barycentres are zero, as in
// DE440 and DE441.
std::string compact_from(const std::map<std::int32_t, Segment>& segs, const std::string& path) {
  astronomy::testing::CompactFileOptions options;
  options.hook = [&](std::size_t entry, std::uint64_t, std::span<double> words) {
    if (entry < 14) return;
    const std::int32_t target = KERNEL_SEGMENTS[entry - 14].target;
    if (target == 199 || target == 299) {
      std::fill(words.begin() + 2, words.end(), 0.0);
      return;
    }
    const Segment& s = segs.at(target);
    const double k = (words[0] - words[1] - s.dir.init) / s.dir.interval;
    if (k < 0 || k >= s.dir.record_count || k != std::floor(k)) return;
    std::memcpy(words.data(), s.words.data() + static_cast<std::size_t>(k) * words.size(),
                words.size() * 8);
  };
  EXPECT_TRUE(astronomy::testing::write_compact_file(path, options));
  return path;
}

double angle_arcsec(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double dot = 0, cx = 0, cy = 0, cz = 0;
  for (std::size_t k = 0; k < 3; ++k) dot += a[k] * b[k];
  cx = a[1] * b[2] - a[2] * b[1];
  cy = a[2] * b[0] - a[0] * b[2];
  cz = a[0] * b[1] - a[1] * b[0];
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * 180.0 / M_PI * 3600.0;
}

std::array<double, 3> geocentric(const astronomy::EphemerisSource& src, std::int32_t body,
                                 double jd) {
  const auto b = src.state(body, jd);
  const auto e = src.state(399, jd);
  EXPECT_TRUE(b && e);
  if (!b || !e) return {};
  return {b->position[0] - e->position[0], b->position[1] - e->position[1],
          b->position[2] - e->position[2]};
}

TEST(DafReader, De440ExcerptMatchesTheBundledFile) {
  const auto segs = read_fixture(fixture("de440s-j2000.bsp"));
  expect_shape(segs);
  const std::string dir = astronomy::testing::scratch_directory("daf-de440");
  const auto from_fixture = astronomy::load_compact(compact_from(segs, dir + "/de440.ephem"));
  fs::remove_all(dir);
  ASSERT_TRUE(from_fixture.has_value());
  const auto reference = astronomy::load_compact(bundled());
  ASSERT_TRUE(reference.has_value());
  // The bundled file agrees with DE440 at J2000 within 0.011" for every body.
  for (const double jd : {2451545.0, 2451545.4}) {
    for (const std::int32_t body : {10, 301, 199, 299, 4, 5, 6, 7, 8, 9}) {
      EXPECT_LT(angle_arcsec(geocentric(*from_fixture, body, jd), geocentric(*reference, body, jd)),
                0.02)
          << body << " at " << jd;
    }
    const auto moon = geocentric(*from_fixture, 301, jd);
    const double km = std::hypot(moon[0], moon[1], moon[2]);
    EXPECT_GT(km, 356000.0);
    EXPECT_LT(km, 407000.0);
  }
}

TEST(DafReader, De405ExcerptIsTheBundledFilesRecords) {
  const auto segs = read_fixture(fixture("test-de405-14seg.bsp"));
  expect_shape(segs);
  const std::string dir = astronomy::testing::scratch_directory("daf-de405");
  const auto from_fixture = astronomy::load_compact(compact_from(segs, dir + "/de405.ephem"));
  fs::remove_all(dir);
  ASSERT_TRUE(from_fixture.has_value());
  const auto reference = astronomy::load_compact(bundled());
  ASSERT_TRUE(reference.has_value());
  // The bundled file carries DE405's records verbatim in 1960-2060 for the
  // Sun, the inner planets' barycentres, the Earth-Moon barycentre and the
  // Moon and Earth relative to it: identical states.
  const SpkSummary& cover = segs.at(10).summary;
  for (double t = cover.start; t <= cover.end; t += 86400.0 * 3.7) {
    const double jd = 2451545.0 + t / 86400.0;
    for (const std::int32_t body : {1, 2, 3, 4, 10, 301, 399}) {
      const auto a = from_fixture->state(body, jd);
      const auto b = reference->state(body, jd);
      ASSERT_TRUE(a && b) << body << " at " << jd;
      EXPECT_EQ(*a, *b) << body << " at " << jd;
    }
    // The bundled file's outer planets are fitted to DE430, from which
    // DE405's differ by up to half an arcsecond (Pluto); a misread record
    // would be off by degrees.
    for (const std::int32_t body : {5, 6, 7, 8, 9}) {
      EXPECT_LT(angle_arcsec(geocentric(*from_fixture, body, jd), geocentric(*reference, body, jd)),
                1.0)
          << body << " at " << jd;
    }
  }
}

}  // namespace
}  // namespace tellavor::tools
