// The compact file's layout rule, the loader's refusals and the evaluation
// of states, on files written by the test with known quadratics per entry.
#include "astronomy/ephemeris_file/compact.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>

#include "astronomy/ephemeris_file/testing/compact_writer.hpp"

namespace tellavor::astronomy {
namespace {

namespace fs = std::filesystem;
using testing::encoded_position;
using testing::encoded_velocity;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Inverse of the conversion at the top of compact_state. Near 2451545 neighbouring doubles lie
// 2^-31 day apart, about 40 microseconds, so a time that is not a convenient fraction of a day
// comes back slightly shifted. Whole and half days, such as the ends of the ranges, survive
// exactly.
double jd_of(double t) { return 2451545.0 + t / 86400.0; }

// Index into a layout's directory, which holds the 14 table rows for source 0 and then the same
// rows for source 1. For source 1 and target 301, row 10, this gives 14 + 10 = 24. Pass only
// targets from the table: the fallback 0 is also the valid index of target 1 in source 0.
std::size_t entry_index(int source, std::int32_t target) {
  for (std::size_t k = 0; k < KERNEL_SEGMENTS.size(); ++k) {
    if (KERNEL_SEGMENTS[k].target == target) return static_cast<std::size_t>(source) * 14 + k;
  }
  return 0;
}

// ----- layout -----

TEST(ExpectedCompactLayout, SizesAndExampleRows) {
  const CompactLayout compact = expected_compact_layout(COMPACT_RANGE_START, COMPACT_RANGE_END);
  const CompactLayout full = expected_compact_layout(FULL_RANGE_START, FULL_RANGE_END);
  // data_end stops before the 64-byte trailer, so the file sizes expected further down are larger
  // by 64: 43662698 + 64 = 43662762.
  EXPECT_EQ(compact.data_end, 43662698u);
  EXPECT_EQ(full.data_end, 250462714u);

  const SegmentEntry& mercury = compact.directory[0];
  // The range start lies 684813.75 records of 691200 s after the source start, so the first record
  // begins 0.75 of a record before it, at -6312081600. From there to the source end is exactly
  // 7743 records. The floor-plus-one term would give 7744, and the cap by the source's own end
  // brings it back to 7743. Words per record are 3 * 13 + 5 = 44.
  EXPECT_EQ(mercury, (SegmentEntry{-6311563200.0, -960120000.0, 1738, -6312081600.0, 691200.0,
                                   44, 7743, 1, 0}));
  const SegmentEntry& m199 = compact.directory[12];
  EXPECT_EQ(m199.target, 199);
  EXPECT_EQ(m199.centre, 1);
  // A table interval of 0 makes the whole source coverage one record, so the first record starts
  // at the source start however far before the requested range that is, and the clipped start has
  // no influence on it.
  EXPECT_EQ(m199.first_record_start, -479654827200.0);
  EXPECT_EQ(m199.interval, 478694707200.0);
  EXPECT_EQ(m199.record_count, 1u);
  EXPECT_EQ(m199.words_per_record, 8u);
  const SegmentEntry& moon2 = compact.directory[14 + 10];
  EXPECT_EQ(moon2.target, 301);
  EXPECT_EQ(moon2.centre, 3);
  EXPECT_EQ(moon2.first_record_start, -962884800.0);
  EXPECT_EQ(moon2.interval, 345600.0);
  // The range end is exactly 21140 intervals after the first record start, and the floor-plus-one
  // rule adds the record that begins at that instant, giving 21141. Here the source runs on far
  // beyond the range, so its end does not cap the count.
  EXPECT_EQ(moon2.record_count, 21141u);
  EXPECT_EQ(moon2.start, -962884800.0);
  EXPECT_EQ(moon2.end, COMPACT_RANGE_END);

  // Records lie back to back in directory order.
  for (std::size_t k = 1; k < compact.directory.size(); ++k) {
    const SegmentEntry& p = compact.directory[k - 1];
    // Entry 1, for example, must start at 1738 + 7743 * 44 * 8 = 2727274.
    EXPECT_EQ(compact.directory[k].offset, p.offset + p.record_count * p.words_per_record * 8);
  }
}

TEST(ExpectedCompactLayout, HeaderAndDirectoryBytes) {
  const CompactLayout layout = expected_compact_layout(COMPACT_RANGE_START, COMPACT_RANGE_END);
  const auto* p = layout.prefix.data();
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(p), 8), "EPHEM441");
  EXPECT_EQ(p[8], 0x01);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(p + 9), 33),
            "LE J2000 ICRF TDB s km km/s SPK2\n");
  const SourceDigests& d = built_in_source_digests();
  EXPECT_EQ(std::memcmp(p + 42, d[0].data(), 64), 0);
  EXPECT_EQ(std::memcmp(p + 106, d[1].data(), 64), 0);
  // Pins the built-in identifier itself, where the comparisons above only show that the header
  // agrees with it. The digest1 patch further down also relies on its first character.
  EXPECT_EQ(std::string_view(d[0].data(), 64),
            "70748db09e7e4d141b8d336c811665493b8a292dfa9208ac914326768a1251cf");

  // Entry 25 (source 2, Earth): every field at its place.
  const std::uint8_t* e = p + 170 + 25 * 56;
  // The fields are copied out with memcpy because the entry begins at byte 170 + 25 * 56 = 1570 of
  // a byte array, which gives no alignment for 4- or 8-byte reads.
  std::int32_t target, centre;
  double start, end, first, interval;
  std::uint32_t degree, count;
  std::uint64_t offset;
  std::memcpy(&target, e, 4);
  std::memcpy(&centre, e + 4, 4);
  std::memcpy(&start, e + 8, 8);
  std::memcpy(&end, e + 16, 8);
  std::memcpy(&first, e + 24, 8);
  std::memcpy(&interval, e + 32, 8);
  std::memcpy(&degree, e + 40, 4);
  std::memcpy(&count, e + 44, 4);
  std::memcpy(&offset, e + 48, 8);
  const SegmentEntry& s = layout.directory[25];
  EXPECT_EQ(target, 399);
  EXPECT_EQ(centre, 3);
  EXPECT_EQ(start, s.start);
  EXPECT_EQ(end, s.end);
  EXPECT_EQ(first, s.first_record_start);
  EXPECT_EQ(interval, 345600.0);
  // The file stores the degree, while SegmentEntry keeps the derived word count, here 3 * 12 + 5 =
  // 41, so this field is compared with the table value instead of with s.
  EXPECT_EQ(degree, 12u);
  EXPECT_EQ(count, s.record_count);
  EXPECT_EQ(offset, s.offset);
}

// ----- loading -----

class CompactFile : public ::testing::Test {
 protected:
  // Writing a file of over 40 MB for each test would be slow, so one good file serves the whole
  // suite. Tests must leave it unchanged and work on copies.
  static void SetUpTestSuite() {
    dir_ = new std::string(testing::scratch_directory("compact"));
    good_ = new std::string(*dir_ + "/good.ephem");
    ASSERT_TRUE(testing::write_compact_file(*good_));
  }
  static void TearDownTestSuite() {
    // Has to come before the deletes, since it still reads the path through dir_.
    fs::remove_all(*dir_);
    delete good_;
    delete dir_;
  }

  // Runs `check` on the good file with `bytes` written at `at`, then puts
  // the original bytes back (one copy serves every patch).
  static void with_patch(std::uint64_t at, std::string_view bytes,
                         const std::function<void(const std::string&)>& check) {
    const std::string path = *dir_ + "/patched.ephem";
    // The copy is made on first use and then reused by later patches, also across tests of the
    // suite, so it must be back in its original state, or removed, after each use.
    if (!fs::exists(path)) fs::copy_file(*good_, path);
    std::string original(bytes.size(), '\0');
    {
      // The inner scope closes this stream, and so flushes the patch to the file, before check
      // opens the path through its own descriptor.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekg(static_cast<std::streamoff>(at));
      f.read(original.data(), static_cast<std::streamsize>(original.size()));
      // The read has moved the position that a file stream shares between reading and writing, and
      // switching from one to the other needs a seek in any case.
      f.seekp(static_cast<std::streamoff>(at));
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A failed ASSERT inside check returns only from the function it stands in, so the restore
    // below still runs.
    check(path);
    // Only the patched bytes are put back. If check changes anything else, such as the trailer,
    // the caller must delete the copy so that the next call starts from the good file again.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(original.data(), static_cast<std::streamsize>(original.size()));
  }
  static std::string resized(const std::string& name, std::int64_t delta) {
    const std::string path = *dir_ + "/" + name;
    fs::copy_file(*good_, path, fs::copy_options::overwrite_existing);
    // The sum is formed in signed arithmetic so that a negative delta shortens the file; a
    // positive one appends zero bytes.
    fs::resize_file(path, static_cast<std::uintmax_t>(
                              static_cast<std::int64_t>(fs::file_size(path)) + delta));
    return path;
  }
  static void expect_refused(const std::string& path, const std::string& text) {
    const auto loaded = load_compact(path);
    ASSERT_FALSE(loaded.has_value()) << path;
    // Compares kind, text and body code together, so a refusal for another reason fails the test
    // too.
    EXPECT_EQ(loaded.error(), JplError::invalid_kernel(text)) << debug_form(loaded.error());
  }

  static inline std::string* dir_ = nullptr;
  static inline std::string* good_ = nullptr;
};

TEST_F(CompactFile, LoadsCompactLayout) {
  const auto eph = load_compact(*good_);
  ASSERT_TRUE(eph.has_value()) << debug_form(eph.error());
  EXPECT_TRUE(eph->compact());
  EXPECT_EQ(eph->data().size(), 43662762u);
  EXPECT_EQ(eph->directory(),
            expected_compact_layout(COMPACT_RANGE_START, COMPACT_RANGE_END).directory);
  // The served days stop 2 days inside the data at both ends: the records' range runs from Julian
  // day 2378494.5 to 2524960.5.
  EXPECT_EQ(eph->supported_jd_range(), std::make_pair(2378496.5, 2524958.5));
}

TEST_F(CompactFile, WrongLengths) {
  const std::string empty = *dir_ + "/empty.ephem";
  std::ofstream(empty).close();
  // An empty file is still a regular file, so it passes the type check and is refused by its
  // length, before any buffer is allocated.
  expect_refused(empty, "compact length");
  expect_refused(resized("longer.ephem", 1), "compact length");
  expect_refused(resized("shorter.ephem", -1), "compact length");
}

// Each patch also makes the trailer stale, but the loader compares the prefix before the hash, so
// the prefix error is the one reported.
TEST_F(CompactFile, ChangedHeaderOrDirectoryByte) {
  const std::string text = "compact v1 length, metadata or directory";
  struct Patch {
    const char* name;
    std::uint64_t at;
    std::string bytes;
  };
  // Directory patches address 170 + entry * 56 + field offset, and each must really change the
  // byte: entry 27 starts at 43662634, whose lowest byte is 0x2a, so writing 0 alters it. Single
  // bytes are built with std::string(1, c) because a literal "\x00" would convert to an empty
  // string and patch nothing.
  const Patch patches[] = {
      {"magic", 0, "X"},
      {"version", 8, std::string(1, '\x02')},
      {"metadata", 20, "j"},
      {"linefeed", 41, " "},
      {"digest1", 42, "0"},  // the digest starts with '7'
      {"digest2", 169, "0"},
      {"entry0-target", 170, std::string(1, '\x02')},
      {"entry3-centre", 170 + 3 * 56 + 4, std::string(1, '\x01')},
      {"entry10-start", 170 + 10 * 56 + 8, std::string(1, '\x01')},
      {"entry13-count", 170 + 13 * 56 + 44, std::string(1, '\x02')},
      {"entry27-offset", 170 + 27 * 56 + 48, std::string(1, '\x00')},
      {"entry20-degree", 170 + 20 * 56 + 40, std::string(1, '\x09')},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.name);
    with_patch(p.at, p.bytes, [&](const std::string& path) { expect_refused(path, text); });
  }
}

TEST_F(CompactFile, ChangedRecordOrUppercaseTrailer) {
  auto sha_refused = [](const std::string& path) { expect_refused(path, "compact SHA-256"); };
  with_patch(1738 + 1000, "\x55", sha_refused);
  // The last byte before the trailer, so this shows that the hash reaches right up to it.
  with_patch(43662698 - 1, "\x01", sha_refused);
  const std::string upper = *dir_ + "/upper.ephem";
  testing::CompactFileOptions options;
  // The trailer is compared as text with the lowercase digits the loader produces, so the right
  // hash in capitals does not match.
  options.uppercase_trailer = true;
  ASSERT_TRUE(testing::write_compact_file(upper, options));
  expect_refused(upper, "compact SHA-256");
}

TEST_F(CompactFile, OtherSourceDigestsNeedTheirOwnSetting) {
  testing::CompactFileOptions options;
  options.digests[0].fill('a');
  const std::string other = *dir_ + "/other-digests.ephem";
  ASSERT_TRUE(testing::write_compact_file(other, options));
  // The digests do not affect the file's length, so the refusal comes from the prefix, which the
  // loader builds from the built-in digests.
  expect_refused(other, "compact v1 length, metadata or directory");
  EXPECT_TRUE(load_compact(other, options.digests).has_value());
}

TEST(LoadCompact, MissingFileIsIo) {
  const auto loaded = load_compact("/nonexistent/tellavor/de441-1800-2200.ephem");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), JplError::io("No such file or directory (os error 2)"));
  EXPECT_EQ(debug_form(loaded.error()), "Io(\"No such file or directory (os error 2)\")");
}

TEST(LoadCompact, DirectoryIsIo) {
  // A directory opens but cannot be read.
  const auto loaded = load_compact("/");
  ASSERT_FALSE(loaded.has_value());
  // The loader looks at the file type before the length, so a directory ends in the Io case.
  EXPECT_TRUE(loaded.error().kind == JplError::Kind::Io ||
              loaded.error() == JplError::invalid_kernel("compact length"))
      << debug_form(loaded.error());
}

TEST(LoadCompact, NonRegularFilesAreRefusedWithoutWaiting) {
  // A FIFO under the file's name used to block the open until a writer came.
  const std::string dir = testing::scratch_directory("compact-fifo");
  const std::string fifo = dir + "/de441-1800-2200.ephem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), dir}) {
    SCOPED_TRACE(path);
    // Loading runs on another thread so that a blocked open shows up as a timeout. The future's
    // destructor waits for that thread, so a stuck load has to be released before the loop goes
    // on.
    auto pending = std::async(std::launch::async, [&] { return load_compact(path); });
    if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Release the blocked open so the test can report instead of hanging.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      ADD_FAILURE() << "load_compact blocked";
      pending.wait();
      // A non-blocking open for writing fails when nobody has the FIFO open for reading, so there
      // may be no descriptor to close.
      if (writer >= 0) ::close(writer);
      continue;
    }
    const auto loaded = pending.get();
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), JplError::io("not a regular file")) << debug_form(loaded.error());
  }
  fs::remove_all(dir);
}

TEST(LoadCompact, FullLayout) {
  const std::string dir = testing::scratch_directory("compact-full");
  const std::string path = dir + "/full.ephem";
  testing::CompactFileOptions options;
  options.full = true;
  ASSERT_TRUE(testing::write_compact_file(path, options));
  EXPECT_EQ(fs::file_size(path), 250462778u);
  const auto eph = load_compact(path);
  // The loaded object holds its own copy of the bytes, so the 250 MB file can go before the
  // assertions, and a failing one does not leave it on disk.
  fs::remove_all(dir);
  ASSERT_TRUE(eph.has_value()) << debug_form(eph.error());
  EXPECT_FALSE(eph->compact());
  EXPECT_EQ(eph->supported_jd_range(), std::make_pair(1721057.5, 2561482.5));
  // Year 0 and 2300 are served.
  for (const double jd : {1721057.5, 2561482.0}) {
    const auto s = eph->state(301, jd);
    ASSERT_TRUE(s.has_value()) << jd << " " << debug_form(s.error());
  }
}

TEST(JplErrorDebugForm, AllVariants) {
  EXPECT_EQ(debug_form(JplError::invalid_kernel("compact length")),
            "InvalidKernel(\"compact length\")");
  EXPECT_EQ(debug_form(JplError::io("a \"b\" \\ c")), "Io(\"a \\\"b\\\" \\\\ c\")");
  // Control characters are escaped as in every other debug text.
  EXPECT_EQ(debug_form(JplError::io(std::string("a\0\x01\n", 4))), "Io(\"a\\0\\u{1}\\n\")");
  EXPECT_EQ(debug_form(JplError::missing_body(301)), "MissingBody(301)");
  EXPECT_EQ(debug_form(JplError::outside_coverage()), "OutsideCoverage");
  EXPECT_EQ(debug_form(JplError::non_finite()), "NonFinite");
}

// ----- evaluation -----

class CompactState : public CompactFile {
 protected:
  // This hides the base class's function of the same name, so GoogleTest would not run that one by
  // itself; it is called first because it writes the file loaded here.
  static void SetUpTestSuite() {
    CompactFile::SetUpTestSuite();
    auto loaded = load_compact(*good_);
    ASSERT_TRUE(loaded.has_value());
    eph_ = new CompactEphemeris(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete eph_;
    CompactFile::TearDownTestSuite();
  }

  // What the chain of entries should sum to at t.
  static void expect_state(std::int32_t naif, double t, std::initializer_list<std::size_t> chain) {
    const auto s = compact_state(*eph_, naif, jd_of(t));
    ASSERT_TRUE(s.has_value()) << naif << " at " << t << ": " << debug_form(s.error());
    const double tq = (jd_of(t) - 2451545.0) * 86400.0;  // the instant as evaluated
    for (std::size_t axis = 0; axis < 3; ++axis) {
      double p = 0, v = 0;
      // The chain lists directory indices, not NAIF codes, because the test file encodes a
      // different quadratic in each entry. A state taken from the wrong source or record therefore
      // gives a wrong sum.
      for (const std::size_t e : chain) {
        p += encoded_position(e, axis, tq);
        v += encoded_velocity(e, axis, tq);
      }
      // The tolerance is relative but never below 1e-6 km, so a sum near zero does not demand
      // exact equality.
      EXPECT_NEAR(s->position[axis], p, 1e-6 * std::max(1.0, std::fabs(p)))
          << naif << " axis " << axis << " at " << t;
      EXPECT_NEAR(s->velocity[axis], v, 1e-12 + 1e-9 * std::fabs(v))
          << naif << " axis " << axis << " at " << t;
    }
  }

  static inline CompactEphemeris* eph_ = nullptr;
};

TEST_F(CompactState, BarycentreIsZeroEverywhere) {
  // Body 0 is answered before the directory is searched, so days far outside the coverage succeed
  // as well.
  for (const double jd : {2451545.0, 1e9, -1e9}) {
    const auto s = compact_state(*eph_, 0, jd);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, StateVector{});
  }
}

TEST_F(CompactState, ChainsSumTheirSegments) {
  const double t = 86400.0 * 1234.567;  // 2003, source 2
  expect_state(10, t, {entry_index(1, 10)});
  expect_state(5, t, {entry_index(1, 5)});
  // Entry 301 has centre 3, and entry 3 has centre 0, where the walk ends.
  expect_state(301, t, {entry_index(1, 301), entry_index(1, 3)});
  expect_state(399, t, {entry_index(1, 399), entry_index(1, 3)});
  expect_state(199, t, {entry_index(1, 199), entry_index(1, 1)});
  expect_state(299, t, {entry_index(1, 299), entry_index(1, 2)});
  const double t1 = -4.2e9;  // 1866, source 1
  expect_state(301, t1, {entry_index(0, 301), entry_index(0, 3)});
  expect_state(199, t1, {entry_index(0, 199), entry_index(0, 1)});
  // Through the state() of the interface as well.
  const EphemerisSource& source = *eph_;
  // Exact equality holds because state() only forwards to compact_state.
  EXPECT_EQ(*source.state(301, jd_of(t1)), *compact_state(*eph_, 301, jd_of(t1)));
}

TEST_F(CompactState, OverlapIsServedBySourceTwo) {
  // The 32 days where both sources cover: [-962884800, -960120000].
  for (const double t : {-962884800.0, -961500000.0, -960120000.0}) {
    // Entries include both their ends, so at all three instants both sources qualify; the search
    // from the last entry down meets source 2 first.
    expect_state(301, t, {entry_index(1, 301), entry_index(1, 3)});
  }
  // Just before the overlap: source 1.
  expect_state(301, -962884800.0 - 3600.0, {entry_index(0, 301), entry_index(0, 3)});
}

TEST_F(CompactState, SegmentEndsUseTheEdgeRecords) {
  // Exactly at the end of the compact range: the last record of source 2,
  // where |t - midpoint| equals the half-length.
  expect_state(301, COMPACT_RANGE_END, {entry_index(1, 301), entry_index(1, 3)});
  // The range end is exactly 10570 intervals of 8 days after the first record start, so it falls
  // on the start of the last record, index 10570, where the Chebyshev argument is -1.
  expect_state(1, COMPACT_RANGE_END, {entry_index(1, 1)});
  // The range start lies 0.4375 of the way into the first 32-day record, which begins before it;
  // the argument is (0.4375 - 0.5) / 0.5 = -0.125.
  expect_state(9, COMPACT_RANGE_START, {entry_index(0, 9)});
  // Source 1's end is inside the overlap, so source 2 serves it.
  expect_state(4, -960120000.0, {entry_index(1, 4)});
}

TEST_F(CompactState, Refusals) {
  auto fails = [](std::int32_t naif, double jd) {
    const auto s = compact_state(*eph_, naif, jd);
    return s.has_value() ? std::string("ok") : debug_form(s.error());
  };
  EXPECT_EQ(fails(500, 2451545.0), "MissingBody(500)");
  EXPECT_EQ(fails(301, jd_of(COMPACT_RANGE_END + 1.0)), "OutsideCoverage");
  EXPECT_EQ(fails(301, jd_of(COMPACT_RANGE_START - 1.0)), "OutsideCoverage");
  EXPECT_EQ(fails(301, 1e305), "NonFinite");  // finite day, infinite seconds
  EXPECT_EQ(fails(301, NaN), "NonFinite");
  // The finiteness check comes before the shortcut for body 0.
  EXPECT_EQ(fails(0, NaN), "NonFinite");
  EXPECT_EQ(fails(10, INF), "NonFinite");
  EXPECT_EQ(fails(10, -INF), "NonFinite");
}

TEST_F(CompactState, InconsistentRecordsAreRefused) {
  const std::size_t moon2 = entry_index(1, 301);
  const std::size_t emb2 = entry_index(1, 3);
  struct Damage {
    const char* name;
    std::size_t entry;
    // Index of an 8-byte word within the record: 0 is the midpoint, 1 the half-length, and the
    // coefficients follow axis by axis from 2. With 13 per axis, x takes words 2 to 14, y 15 to 27
    // and z 28 to 40, so word 5 is in x and word 30 in z.
    std::size_t word;
    double value;
    const char* error;
  };
  const Damage damages[] = {
      {"midpoint", moon2, 0, 1.0, "InvalidKernel(\"compact record interval\")"},
      {"half-length", moon2, 1, 172801.0, "InvalidKernel(\"compact record interval\")"},
      {"moon coefficient", moon2, 5, NaN, "InvalidKernel(\"nonfinite compact state\")"},
      {"barycentre coefficient", emb2, 30, INF, "InvalidKernel(\"nonfinite compact state\")"},
  };
  const double t = 86400.0 * 100.25;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const SegmentEntry& seg = eph_->directory()[d.entry];
    // The same record the evaluation picks: for the Moon (8661600 + 962884800) / 345600 =
    // 2811.1875, so record 2811, and for entry 3 with its 16-day records 702. Truncation equals
    // floor here because t lies after the first record start.
    const auto record = static_cast<std::uint64_t>((t - seg.first_record_start) / seg.interval);
    const std::uint64_t at = seg.offset + (record * seg.words_per_record + d.word) * 8;
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &d.value, 8);
    with_patch(at, bytes, [&](const std::string& path) {
      // Without a fresh trailer the loader would refuse the file for its hash, and the checks made
      // during evaluation would never be reached.
      ASSERT_TRUE(testing::reseal_compact_file(path));
      const auto eph = load_compact(path);
      ASSERT_TRUE(eph.has_value()) << debug_form(eph.error());
      const auto s = compact_state(*eph, 301, jd_of(t));
      ASSERT_FALSE(s.has_value());
      EXPECT_EQ(debug_form(s.error()), d.error);
      // The neighbouring record is untouched.
      EXPECT_TRUE(compact_state(*eph, 301, jd_of(t + seg.interval)).has_value());
    });
    fs::remove(*dir_ + "/patched.ephem");  // its trailer was resealed
  }
}

}  // namespace
}  // namespace tellavor::astronomy
