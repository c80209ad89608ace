// The converter on kernels written by the test: a pair shaped like DE441's
// two parts converts into exactly the file the layout rule describes, and
// every fault of a kernel is refused with a message naming the kernel, the
// segment and the reason, leaving nothing behind.
#include "tools/de441_compact/convert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"
#include "astronomy/ephemeris_file/testing/compact_writer.hpp"
#include "tools/de441_compact/testing/daf_writer.hpp"

namespace tellavor::tools {
namespace {

namespace fs = std::filesystem;
using astronomy::SOURCE_COVERAGE;

// A short range around the sources' 32-day overlap: both kernels are small.
constexpr double SMALL_A = -962884800.0 - 64 * 86400.0;
// The range spans 160 days: 64 before the overlap, the 32 days of the overlap itself and 64 after
// it. That makes exactly five records of 2764800 s, the interval expected for Mars below.
constexpr double SMALL_B = -960120000.0 + 64 * 86400.0;

// A file that cannot be opened reads as an empty string, so an empty result does not prove that
// the file exists.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Hashes the kernels from their bytes on disk, independently of the converter, and stores the hex
// text with part 1 in slot 0 and part 2 in slot 1.
astronomy::SourceDigests digests_of(const std::string& p1, const std::string& p2) {
  astronomy::SourceDigests d{};
  const std::string a = read_all(p1), b = read_all(p2);
  const auto ha = astronomy::sha256_hex(astronomy::sha256(
      std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size())));
  const auto hb = astronomy::sha256_hex(astronomy::sha256(
      std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size())));
  std::copy(ha.begin(), ha.end(), d[0].begin());
  std::copy(hb.begin(), hb.end(), d[1].begin());
  return d;
}

// The scratch directory's name carries the test's name. The refusal checks count the files in it,
// so a test must not leave anything besides the two kernels there before they run.
class Converter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = astronomy::testing::scratch_directory(
        std::string("convert-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    part1_ = dir_ + "/part-1.bsp";
    part2_ = dir_ + "/part-2.bsp";
    out_ = dir_ + "/out.ephem";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The edit changes the kernels in memory after both are built and before either is written. Both
  // are built afresh on each call, so a fault from an earlier call in the same test does not carry
  // over.
  void write_small_pair(const std::function<void(testing::TestKernel&, testing::TestKernel&)>& edit =
                            {}) {
    auto k1 = testing::de441_shaped_part(1, SMALL_A, SMALL_B);
    auto k2 = testing::de441_shaped_part(2, SMALL_A, SMALL_B);
    if (edit) edit(k1, k2);
    ASSERT_TRUE(testing::write_kernel(part1_, k1));
    ASSERT_TRUE(testing::write_kernel(part2_, k2));
  }

  // Converts the small pair and expects a refusal containing every part of `needles`.
  void expect_refused(std::initializer_list<std::string> needles) {
    const auto r = convert_kernels(part1_, part2_, out_, SMALL_A, SMALL_B);
    ASSERT_FALSE(r.has_value()) << "converted although it should not";
    for (const std::string& n : needles) {
      EXPECT_NE(r.error().find(n), std::string::npos) << "message: " << r.error() << "\nwanted: " << n;
    }
    // Holds only if no output existed before the call; a test that starts with one has to make its
    // own checks.
    EXPECT_FALSE(fs::exists(out_));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_)) ++files;
    // The two files are the kernels themselves, so a third one can only be a leftover of the
    // conversion.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
  }

  // Returns a reference into the kernel, so edits through it change what gets written. An unknown
  // target yields the first segment, and the kernel must have at least one.
  static testing::TestSegment& segment(testing::TestKernel& k, std::int32_t target) {
    for (auto& s : k.segments) {
      if (s.target == target) return s;
    }
    return k.segments.front();
  }

  std::string dir_, part1_, part2_, out_;
};

TEST_F(Converter, SmallPairGivesTheLayoutsFile) {
  write_small_pair();
  std::vector<SegmentDone> done;
  const auto r = convert_kernels(part1_, part2_, out_, SMALL_A, SMALL_B,
                                 [&](const SegmentDone& d) { done.push_back(d); });
  ASSERT_TRUE(r.has_value()) << r.error();
  // One report per segment: 14 segments in each of 2 kernels.
  EXPECT_EQ(done.size(), 28u);
  EXPECT_EQ(r->digests, digests_of(part1_, part2_));

  astronomy::testing::CompactFileOptions options;
  options.range = std::make_pair(SMALL_A, SMALL_B);
  // The digests were compared with the kernels' own hashes above, so passing them on here does not
  // hide a wrong digest in the byte comparison below.
  options.digests = r->digests;
  const std::string expected = dir_ + "/expected.ephem";
  ASSERT_TRUE(astronomy::testing::write_compact_file(expected, options));
  EXPECT_EQ(r->bytes, fs::file_size(expected));
  // Comparing inside EXPECT_TRUE keeps a failure readable; EXPECT_EQ would print both binary
  // files.
  EXPECT_TRUE(read_all(out_) == read_all(expected)) << "output differs from the layout's file";
}

TEST_F(Converter, FullCoveragePairLoads) {
  using astronomy::COMPACT_RANGE_END;
  using astronomy::COMPACT_RANGE_START;
  ASSERT_TRUE(testing::write_kernel(part1_,
                                    testing::de441_shaped_part(1, COMPACT_RANGE_START, COMPACT_RANGE_END)));
  ASSERT_TRUE(testing::write_kernel(part2_,
                                    testing::de441_shaped_part(2, COMPACT_RANGE_START, COMPACT_RANGE_END)));
  const auto r = convert_kernels(part1_, part2_, out_, COMPACT_RANGE_START, COMPACT_RANGE_END);
  ASSERT_TRUE(r.has_value()) << r.error();
  // Pins the exact length for the full compact range, so a change to the layout or to that range
  // has to update this number.
  EXPECT_EQ(r->bytes, 43662762u);
  // The kernels are not the built-in sources, so the loader needs their digests.
  const auto refused = astronomy::load_compact(out_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(astronomy::debug_form(refused.error()),
            "InvalidKernel(\"compact v1 length, metadata or directory\")");
  const auto eph = astronomy::load_compact(out_, r->digests);
  ASSERT_TRUE(eph.has_value()) << astronomy::debug_form(eph.error());
  EXPECT_TRUE(eph->compact());
  // A state through a chain: Moon = (Moon - EMB) + EMB, source 2 in 2003.
  const double t = 86400.0 * 1234.5;
  // The state is asked for by Julian date: 2451545.0 + 1234.5 = 2452779.5.
  const auto moon = eph->state(301, 2451545.0 + t / 86400.0);
  ASSERT_TRUE(moon.has_value());
  // Goes back from the Julian date to seconds, so the expected value uses the time the date can
  // carry. Here each step is exact and gives 106660800 s.
  const double tq = (2451545.0 + t / 86400.0 - 2451545.0) * 86400.0;
  // Adding 14 skips the segments of the first kernel; rows 10 and 2 are then the Moon relative to
  // the barycentre and the barycentre itself. Component 0 is matched with position[0].
  const double want = astronomy::testing::encoded_position(14 + 10, 0, tq) +
                      astronomy::testing::encoded_position(14 + 2, 0, tq);
  EXPECT_NEAR(moon->position[0], want, 1e-6 * std::fabs(want));
}

TEST_F(Converter, RefusesFaultyKernels) {
  const std::string moon = "segment 301 (Moon) relative to 3 (Earth-Moon barycentre)";
  const std::string mars = "segment 4 (Mars barycentre) relative to 0 (solar system barycentre)";
  // One way to spoil the pair, with the texts that must all appear in the message; the name only
  // labels a failure.
  struct Fault {
    const char* name;
    std::function<void(testing::TestKernel&, testing::TestKernel&)> edit;
    std::vector<std::string> needles;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the edits below, word 0 of a record is its midpoint, word 1 its half-length, and
  // coefficients follow. Messages count records from 1, so records[41 * 5] is the midpoint in
  // record 6, and records[35 * 3 + 7] is a coefficient in record 4.
  const std::vector<Fault> faults = {
      {"wrong type", [](auto& k1, auto&) { segment(k1, 4).type = 3; },
       {part1_, mars, "type 3"}},
      {"wrong frame", [](auto&, auto& k2) { segment(k2, 4).frame = 17; },
       {part2_, mars, "frame 17"}},
      {"wrong record size",
       [](auto&, auto& k2) {
         auto& s = segment(k2, 301);
         // A record has 2 + 3 * (degree + 1) words: 41 for degree 12, 38 for degree 11.
         s.record_size = 38;  // degree 11 instead of 12
         // The count is rounded down and the data cut to whole records, so size times count still
         // matches the segment's length. Otherwise read_type2_directory would refuse the segment
         // before its record size is compared.
         s.record_count = static_cast<double>(s.records.size() / 38);
         s.records.resize(static_cast<std::size_t>(s.record_count) * 38);
       },
       {part2_, moon, "record size 38 words, expected 41"}},
      {"wrong interval", [](auto& k1, auto&) { segment(k1, 4).interval = 16 * 86400.0; },
       {part1_, mars, "record interval 1382400 s, expected 2764800 s"}},
      {"off-grid record", [](auto&, auto& k2) { segment(k2, 301).records[41 * 5] += 1.0; },
       {part2_, moon, "record 6 is off the grid"}},
      {"off-grid half-length", [](auto&, auto& k2) { segment(k2, 301).records[41 * 5 + 1] = 1.0; },
       {part2_, moon, "off the grid"}},
      {"not finite",
       [nan](auto& k1, auto&) { segment(k1, 4).records[35 * 3 + 7] = nan; },
       {part1_, mars, "record 4 has a coefficient that is not finite"}},
      {"start off the grid",
       [](auto& k1, auto&) { segment(k1, 4).init += 86400.0; },
       {part1_, mars, "not on the grid"}},
      {"too few records",
       [](auto&, auto& k2) {
         auto& s = segment(k2, 301);
         // The data shrinks along with the count, so the directory stays consistent. The coverage
         // in the summary is left alone, which makes the record count the only sign of the gap.
         s.record_count -= 3;
         s.records.resize(static_cast<std::size_t>(s.record_count) * 41);
       },
       {part2_, moon, "records, the range needs records"}},
      {"coverage short",
       [](auto&, auto& k2) { segment(k2, 301).end = SMALL_B - 1.0; },
       {part2_, moon, "does not include the range"}},
      {"missing segment",
       [](auto&, auto& k2) { std::erase_if(k2.segments, [](auto& s) { return s.target == 301; }); },
       {part2_, moon, "missing from the kernel"}},
      {"duplicate segment",
       [](auto& k1, auto&) { k1.segments.push_back(k1.segments.front()); },
       {part1_, "segment 1 (Mercury barycentre)", "more than once"}},
      {"big-endian", [](auto& k1, auto&) { k1.format = "BIG-IEEE"; },
       {part1_, "big-endian kernels are not supported"}},
  };
  // The checks of expect_refused are repeated here because it takes an initializer_list, which a
  // vector cannot be passed as.
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    write_small_pair(f.edit);
    const auto r = convert_kernels(part1_, part2_, out_, SMALL_A, SMALL_B);
    ASSERT_FALSE(r.has_value()) << "converted although it should not";
    for (const std::string& n : f.needles) {
      EXPECT_NE(r.error().find(n), std::string::npos) << "message: " << r.error() << "\nwanted: " << n;
    }
    EXPECT_FALSE(fs::exists(out_));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
  }
}

TEST_F(Converter, RefusesDamagedFiles) {
  // Truncated: the end of the last segment is cut off.
  write_small_pair();
  // The cut is longer than one 1024-byte record, so it goes beyond any padding in the last record
  // and reaches the segment's words.
  fs::resize_file(part2_, fs::file_size(part2_) - 3000);
  expect_refused({part2_, "truncated"});

  // Not a kernel at all, and a missing file.
  write_small_pair();
  // Two records of text pass the minimum length check, so it is the signature that has to be
  // refused.
  std::ofstream(part1_, std::ios::trunc) << std::string(2048, 'x');
  expect_refused({part1_, "not a DAF/SPK kernel"});
  write_small_pair();
  fs::remove(part1_);
  // Only one kernel is left in the directory, so expect_refused, which counts two files, cannot be
  // used.
  const auto r = convert_kernels(part1_, part2_, out_, SMALL_A, SMALL_B);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), part1_ + ": No such file or directory (os error 2)");
}

TEST_F(Converter, FailureKeepsAnExistingOutput) {
  write_small_pair([](auto& k1, auto&) { segment(k1, 5).type = 3; });
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // conversion starts.
  std::ofstream(out_) << "previous";
  ASSERT_FALSE(convert_kernels(part1_, part2_, out_, SMALL_A, SMALL_B).has_value());
  EXPECT_EQ(read_all(out_), "previous");
}

}  // namespace
}  // namespace tellavor::tools
