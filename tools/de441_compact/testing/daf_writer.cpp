// Writes DAF/SPK kernels for tests: the file record, one summary record and
// its name record, then each segment's records and its four-word directory.
#include "tools/de441_compact/testing/daf_writer.hpp"

#include <cstring>
#include <fstream>

#include "astronomy/ephemeris_file/testing/compact_writer.hpp"

namespace tellavor::tools::testing {
namespace {

// Bytes in a DAF record, which is 128 eight-byte words. Addresses count words from 1, so record n
// begins at word (n - 1) * 128 + 1.
constexpr std::size_t RECORD = 1024;

// Copies v in the host's byte order; memcpy allows unaligned offsets. T sets how many bytes are
// written, so callers name it explicitly, and the buffer must already reach at + sizeof v.
template <typename T>
void put(std::vector<std::uint8_t>& buf, std::size_t at, T v) {
  std::memcpy(buf.data() + at, &v, sizeof v);
}

}  // namespace

// Builds the whole image in memory and writes it in one go. Returns false for too many segments or
// a failed write.
bool write_kernel(const std::string& path, const TestKernel& kernel) {
  // One summary record holds 24 control bytes and 40 bytes per segment: 24 + 25 * 40 = 1024,
  // exactly full.
  if (kernel.segments.size() > 25) return false;
  std::size_t data_words = 0;
  for (const TestSegment& s : kernel.segments) data_words += s.records.size() + 4;
  // Rounds up to whole records: 130 words are 1040 bytes and take 2 records.
  const std::size_t data_records = (data_words * 8 + RECORD - 1) / RECORD;
  std::vector<std::uint8_t> file((3 + data_records) * RECORD, 0);

  // File record.
  std::memcpy(file.data(), "DAF/SPK ", 8);
  // Two doubles and six integers per summary, hence the 40-byte step below.
  put<std::int32_t>(file, 8, 2);
  put<std::int32_t>(file, 12, 6);
  std::string name = kernel.internal_name;
  name.resize(60, ' ');
  std::memcpy(file.data() + 16, name.data(), 60);
  put<std::int32_t>(file, 76, 2);  // first summary record
  put<std::int32_t>(file, 80, 2);  // last summary record
  // First free address: one segment with 10 record words has 14 data words, fills 385 to 398 and
  // gives 399 here.
  put<std::int32_t>(file, 84, static_cast<std::int32_t>(3 * 128 + data_words + 1));
  std::string format = kernel.format;
  format.resize(8, ' ');
  std::memcpy(file.data() + 88, format.data(), 8);
  // The string contains a zero byte, so its length must come from sizeof, not strlen.
  static constexpr char FTP[] = "FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP";
  std::memcpy(file.data() + 699, FTP, sizeof FTP - 1);

  // Summary record and name record; data from word 385 (record 4) on.
  put<double>(file, RECORD, 0.0);
  put<double>(file, RECORD + 8, 0.0);
  put<double>(file, RECORD + 16, static_cast<double>(kernel.segments.size()));
  std::memset(file.data() + 2 * RECORD, ' ', RECORD);
  std::size_t address = 3 * 128 + 1;
  for (std::size_t k = 0; k < kernel.segments.size(); ++k) {
    const TestSegment& s = kernel.segments[k];
    const std::size_t at = RECORD + 24 + 40 * k;
    put<double>(file, at, s.start);
    put<double>(file, at + 8, s.end);
    put<std::int32_t>(file, at + 16, s.target);
    put<std::int32_t>(file, at + 20, s.centre);
    put<std::int32_t>(file, at + 24, s.frame);
    put<std::int32_t>(file, at + 28, s.type);
    put<std::int32_t>(file, at + 32, static_cast<std::int32_t>(address));
    const std::size_t words = s.records.size() + 4;
    // The end address is inclusive and covers the four directory words.
    put<std::int32_t>(file, at + 36, static_cast<std::int32_t>(address + words - 1));
    std::uint8_t* d = file.data() + (address - 1) * 8;
    std::memcpy(d, s.records.data(), s.records.size() * 8);
    // These values are written as given, without a check against records.size().
    const double trailer[4] = {s.init, s.interval, s.record_size, s.record_count};
    std::memcpy(d + s.records.size() * 8, trailer, sizeof trailer);
    address += words;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing first flushes the buffer, so a late write error still shows in the returned state.
  out.close();
  return static_cast<bool>(out);
}

TestKernel de441_shaped_part(int part, double a, double b, int margin) {
  const astronomy::CompactLayout layout = astronomy::expected_compact_layout(a, b);
  TestKernel kernel;
  kernel.internal_name = "TELLAVOR TEST DE441-SHAPED PART " + std::to_string(part);
  // Part 1 takes directory entries 0 to 13, part 2 entries 14 to 27.
  const std::size_t first = static_cast<std::size_t>(part - 1) * 14;
  for (std::size_t row = 0; row < 14; ++row) {
    const astronomy::SegmentEntry& e = layout.directory[first + row];
    TestSegment s;
    s.target = e.target;
    s.centre = e.centre;
    // With margin 2 and 10 records in the entry, i runs from -2 to 11: 14 records, with init two
    // intervals before the entry's first record.
    const std::int64_t lo = -margin;
    const std::int64_t hi = static_cast<std::int64_t>(e.record_count) + margin;
    s.init = e.first_record_start + static_cast<double>(lo) * e.interval;
    s.interval = e.interval;
    s.record_size = static_cast<double>(e.words_per_record);
    s.record_count = static_cast<double>(hi - lo);
    s.start = s.init;
    s.end = s.init + s.record_count * e.interval;
    s.records.resize(static_cast<std::size_t>(hi - lo) * e.words_per_record);
    // i keeps the entry's own numbering, so record 0 here is the entry's record 0 whatever the
    // margin; i - lo is only the slot in the buffer.
    for (std::int64_t i = lo; i < hi; ++i) {
      astronomy::testing::encode_record(
          first + row, e, i,
          std::span(s.records.data() + static_cast<std::size_t>(i - lo) * e.words_per_record,
                    e.words_per_record));
    }
    kernel.segments.push_back(std::move(s));
  }
  return kernel;
}

}  // namespace tellavor::tools::testing
