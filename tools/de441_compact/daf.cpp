// DAF file record and summary chain (NAIF "DAF Required Reading"): records
// of 1024 bytes, words of 8 bytes addressed from 1; a summary record holds
// NEXT, PREV, NSUM and then NSUM summaries of ND + (NI + 1) / 2 words.
#include "tools/de441_compact/daf.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace tellavor::tools {
namespace {

constexpr std::size_t RECORD_BYTES = 1024;

// Gives texts such as "No such file or directory (os error 2)"; the code must be taken from errno
// before another call can change it.
std::string os_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

// Reads exactly n bytes at offset; false with `error` set otherwise.
bool pread_all(int fd, void* into, std::size_t n, std::uint64_t offset, std::string& error) {
  // pread takes an explicit offset and leaves the descriptor's position alone, so reads may come
  // in any order. It may return fewer bytes than asked, hence the loop.
  auto* p = static_cast<std::uint8_t*>(into);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      // A signal interrupted the call before any data arrived; the same range is simply tried
      // again.
      if (errno == EINTR) continue;
      error = os_text(errno);
      return false;
    }
    // Zero means end of file while bytes are still wanted, since the loop runs only for got < n.
    if (r == 0) {
      error = "the file is truncated";
      return false;
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Copying the bytes avoids an unaligned access through a cast pointer. The value is taken in the
// host's byte order, so little-endian kernels need a little-endian host.
template <typename T>
T load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// Checks the file record first, then follows the chain of summary records and collects their
// summaries. Each failure returns at once with the kernel's name in front.
std::expected<SpkKernel, std::string> read_spk_kernel(int fd, const std::string& name) {
  auto fail = [&](const std::string& why) {
    return std::unexpected(name + ": " + why);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(os_text(errno));
  SpkKernel kernel;
  kernel.file_size = static_cast<std::uint64_t>(info.st_size);
  if (kernel.file_size < RECORD_BYTES) return fail("not a DAF/SPK kernel (shorter than one record)");

  std::uint8_t rec[RECORD_BYTES];
  std::string error;
  if (!pread_all(fd, rec, RECORD_BYTES, 0, error)) return fail(error);
  if (std::memcmp(rec, "DAF/SPK ", 8) != 0) return fail("not a DAF/SPK kernel");
  // The format is checked before any number is decoded, because the loads below do not swap bytes.
  const std::string format(reinterpret_cast<const char*>(rec + 88), 8);
  if (format == "BIG-IEEE") return fail("big-endian kernels are not supported (convert it to LTL-IEEE)");
  if (format != "LTL-IEEE") return fail("unknown binary format \"" + format + "\"");
  const auto nd = load<std::int32_t>(rec + 8);
  const auto ni = load<std::int32_t>(rec + 12);
  if (nd != 2 || ni != 6) {
    return fail("summary format ND=" + std::to_string(nd) + ", NI=" + std::to_string(ni) +
                " is not that of an SPK kernel (2, 6)");
  }
  std::string ifn(reinterpret_cast<const char*>(rec + 16), 60);
  while (!ifn.empty() && (ifn.back() == ' ' || ifn.back() == '\0')) ifn.pop_back();
  kernel.internal_name = ifn;
  // Must be read before the loop, which reuses the same buffer for the summary records.
  std::int64_t next = load<std::int32_t>(rec + 76);

  // Rounds down, so an incomplete last record does not count as one that can be read.
  const std::uint64_t records = kernel.file_size / RECORD_BYTES;
  std::uint64_t visited = 0;
  while (next != 0) {
    // Record 1 is the file record, so a summary record is 2 or higher; 0 ends the chain.
    if (next < 2 || static_cast<std::uint64_t>(next) > records) {
      return fail("summary record " + std::to_string(next) + " lies outside the file (truncated?)");
    }
    // A chain without repeats cannot visit more records than the file has, so this bound ends a
    // circular one.
    if (++visited > records) return fail("the summary records form a loop");
    if (!pread_all(fd, rec, RECORD_BYTES, static_cast<std::uint64_t>(next - 1) * RECORD_BYTES,
                   error)) {
      return fail(error);
    }
    const double next_word = load<double>(rec);
    const double count_word = load<double>(rec + 16);
    // Written as negated ranges so that NaN is refused too. At most 25 summaries fit: 24 + 25 * 40
    // = 1024 bytes. The limit on NEXT keeps the later cast in range.
    if (!(count_word >= 0 && count_word <= 25 && count_word == std::floor(count_word)) ||
        !(next_word >= 0 && next_word < 2147483648.0 && next_word == std::floor(next_word))) {
      return fail("summary record " + std::to_string(next) + " is damaged");
    }
    const auto count = static_cast<int>(count_word);
    for (int k = 0; k < count; ++k) {
      // Skips the three control words (24 bytes); a summary takes 2 * 8 + 6 * 4 = 40 bytes.
      const std::uint8_t* s = rec + 24 + 40 * k;
      SpkSummary sum;
      sum.start = load<double>(s);
      sum.end = load<double>(s + 8);
      sum.target = load<std::int32_t>(s + 16);
      sum.centre = load<std::int32_t>(s + 20);
      sum.frame = load<std::int32_t>(s + 24);
      sum.type = load<std::int32_t>(s + 28);
      sum.begin_address = load<std::int32_t>(s + 32);
      sum.end_address = load<std::int32_t>(s + 36);
      kernel.summaries.push_back(sum);
    }
    next = static_cast<std::int64_t>(next_word);
  }
  return kernel;
}

std::expected<std::vector<double>, std::string> read_words(int fd, std::int64_t address,
                                                           std::size_t count) {
  std::vector<double> words(count);
  std::string error;
  // Checked before the subtraction below is turned into an unsigned offset, where a negative value
  // would become huge. Address 1 is byte 0.
  if (address < 1) return std::unexpected(std::string("the file is truncated"));
  if (!pread_all(fd, words.data(), count * 8, static_cast<std::uint64_t>(address - 1) * 8, error)) {
    return std::unexpected(error);
  }
  return words;
}

std::expected<Type2Directory, std::string> read_type2_directory(int fd, const SpkKernel& kernel,
                                                                const SpkSummary& summary) {
  // Both addresses are inclusive, so end = begin + 3 is the smallest segment that holds the four
  // trailer words.
  if (summary.begin_address < 1 || summary.end_address < summary.begin_address + 3) {
    return std::unexpected(std::string("the segment's addresses are damaged"));
  }
  // The last word ends at byte end_address * 8; address 128, for example, ends at byte 1024.
  if (static_cast<std::uint64_t>(summary.end_address) * 8 > kernel.file_size) {
    return std::unexpected(std::string("the segment runs past the end of the file (truncated)"));
  }
  auto words = read_words(fd, summary.end_address - 3, 4);
  if (!words) return std::unexpected(words.error());
  Type2Directory d{(*words)[0], (*words)[1], (*words)[2], (*words)[3]};
  // Words left for records once the trailer is taken off: addresses 385 to 798 hold 414 words, so
  // 410 remain, which fits 10 records of 41.
  const double data_words =
      static_cast<double>(summary.end_address - summary.begin_address + 1 - 4);
  // NaN fails the first comparison. Five words is the smallest record: midpoint, half-length and
  // one coefficient for each of three components.
  if (!(d.record_size >= 5 && d.record_count >= 1) || d.record_size != std::floor(d.record_size) ||
      d.record_count != std::floor(d.record_count) ||
      d.record_size * d.record_count != data_words) {
    return std::unexpected(std::string("the type 2 directory does not match the segment's size"));
  }
  return d;
}

}  // namespace tellavor::tools
