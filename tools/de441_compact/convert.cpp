// The converter's two passes: first the summaries and segment directories of
// both kernels are checked and the records each output entry needs are
// located; then each kernel is read once from start to end (hashed on the
// way) and the needed records are checked and written at their offsets.
// The header, which carries the kernels' digests, and the trailer come last.
#include "tools/de441_compact/convert.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"
#include "tools/de441_compact/daf.hpp"

namespace tellavor::tools {
namespace {

using astronomy::CompactLayout;
using astronomy::KERNEL_SEGMENTS;
using astronomy::SegmentEntry;

// Copies the records covering a time range from two SPK kernels into one file, with their bytes
// unchanged. plan turns each table segment into a Job, a byte range in the kernel plus a place in
// the output. stream cuts the chunks it reads to those ranges and feeds them to Writer, which
// reassembles, checks and writes whole records. Both kernels are planned before the temporary file
// is made, so a kernel that does not fit leaves nothing behind. The output gets its final name
// only by the last rename.
constexpr std::size_t READ_CHUNK = std::size_t{8} << 20;
// A job's queue is written out once it reaches this size, so memory does not grow with the length
// of a segment.
constexpr std::size_t WRITE_CHUNK = std::size_t{1} << 20;

std::string os_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

// to_chars writes the shortest text that reads back as the same double, so two values that differ
// even in the last bit look different in a message. 32 characters are enough for any double in
// this form.
std::string num(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Owns one descriptor, with -1 for none. Copying is deleted because two owners would close the
// same number twice.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The temporary output: removed unless committed.
struct TempFile {
  // Stays empty until the file exists, so a failed creation removes nothing.
  std::string path;
  Fd file;
  bool keep = false;
  ~TempFile() {
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

// pwrite may write less than asked, so the loop goes on from where it stopped and retries after a
// signal. On failure errno is left for the caller to report.
bool pwrite_all(int fd, const std::uint8_t* p, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    offset += static_cast<std::uint64_t>(w);
  }
  return true;
}

// What one output entry takes from its kernel.
struct Job {
  std::size_t row = 0;
  // Points into the layout's directory, so the layout must outlive the job.
  const SegmentEntry* entry = nullptr;
  std::uint64_t kernel_begin = 0;  // byte offset of the first needed record in the kernel
  // One past the last needed byte.
  std::uint64_t kernel_end = 0;
  std::uint64_t first_kernel_record = 0;
  std::size_t record_bytes = 0;
  // Also the index of the next record, from which its expected midpoint is computed.
  std::uint64_t done = 0;  // records checked so far
  std::vector<std::uint8_t> partial;  // a record split across read chunks
  std::vector<std::uint8_t> pending;  // checked records not yet written
  std::uint64_t written = 0;          // bytes written to the output
};

class Writer {
 public:
  Writer(int out_fd, int part, std::string kernel, const ProgressFn& progress)
      : out_(out_fd), part_(part), kernel_(std::move(kernel)), progress_(progress) {}

  // Set before record, feed or flush returns false; stream passes it on.
  std::string error;

  std::string segment_label(const Job& job) const {
    return kernel_ + ": segment " + body_label(job.entry->target) + " relative to " +
           body_label(job.entry->centre);
  }

  // Checks one record against the grid the evaluation expects, then queues it.
  bool record(Job& job, const std::uint8_t* bytes) {
    const SegmentEntry& e = *job.entry;
    // Copied into doubles because the bytes may sit at any alignment in the read buffer. The array
    // takes records of up to 64 words.
    double words[64];
    std::memcpy(words, bytes, job.record_bytes);
    // With a first start of 0 s and an interval of 100 s, the third record (done = 2) must have
    // midpoint 250 and half-length 50. The comparison is exact, and a NaN in either word fails it
    // too.
    const double expected_mid =
        e.first_record_start + (static_cast<double>(job.done) + 0.5) * e.interval;
    const std::string where = segment_label(job) + ": record " +
                              std::to_string(job.first_kernel_record + job.done + 1);
    if (words[0] != expected_mid || words[1] != e.interval * 0.5) {
      error = where + " is off the grid: midpoint " + num(words[0]) + " s and half-length " +
              num(words[1]) + " s, expected " + num(expected_mid) + " s and " +
              num(e.interval * 0.5) + " s";
      return false;
    }
    // Starts at 2 because the first two words are the midpoint and half-length checked above.
    for (std::size_t k = 2; k < e.words_per_record; ++k) {
      if (!std::isfinite(words[k])) {
        error = where + " has a coefficient that is not finite";
        return false;
      }
    }
    job.pending.insert(job.pending.end(), bytes, bytes + job.record_bytes);
    ++job.done;
    // The last record forces a flush, so no separate closing call is needed, and progress is
    // reported only once the segment's bytes are written.
    if (job.pending.size() >= WRITE_CHUNK || job.done == e.record_count) {
      if (!flush(job)) return false;
    }
    if (job.done == e.record_count && progress_) {
      progress_(SegmentDone{part_, job.row, e.target, e.centre, e.record_count});
    }
    return true;
  }

  // Feeds the bytes [at, at + n) of the kernel to the job whose range they lie in.
  bool feed(Job& job, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      // Whole records are checked straight from the chunk; only one cut by a chunk border goes
      // through partial. If a chunk ends 100 bytes into a 328-byte record, those 100 wait and the
      // next call takes 228 to complete it. This relies on a job's bytes arriving in file order
      // without gaps.
      if (!job.partial.empty() || n < job.record_bytes) {
        const std::size_t take = std::min(n, job.record_bytes - job.partial.size());
        job.partial.insert(job.partial.end(), p, p + take);
        p += take;
        n -= take;
        if (job.partial.size() == job.record_bytes) {
          if (!record(job, job.partial.data())) return false;
          job.partial.clear();
        }
      } else {
        if (!record(job, p)) return false;
        p += job.record_bytes;
        n -= job.record_bytes;
      }
    }
    return true;
  }

 private:
  bool flush(Job& job) {
    // Records go out in order, so the entry's offset plus the bytes already written is the next
    // free place.
    if (!pwrite_all(out_, job.pending.data(), job.pending.size(), job.entry->offset + job.written)) {
      error = "writing the output: " + os_text(errno);
      return false;
    }
    job.written += job.pending.size();
    job.pending.clear();
    return true;
  }

  int out_;
  int part_;
  std::string kernel_;
  const ProgressFn& progress_;
};

// Checks the kernel's segments against the table and locates what the
// layout's entries [first_entry, first_entry + 14) need.
std::expected<std::vector<Job>, std::string> plan(int fd, const std::string& name,
                                                  const SpkKernel& kernel,
                                                  const CompactLayout& layout,
                                                  std::size_t first_entry) {
  std::vector<Job> jobs;
  for (std::size_t row = 0; row < KERNEL_SEGMENTS.size(); ++row) {
    const auto& seg = KERNEL_SEGMENTS[row];
    const SegmentEntry& e = layout.directory[first_entry + row];
    const std::string label =
        name + ": segment " + body_label(seg.target) + " relative to " + body_label(seg.centre);
    const SpkSummary* found = nullptr;
    // The search goes on after a match so that a second segment for the same pair is reported
    // rather than ignored.
    for (const SpkSummary& s : kernel.summaries) {
      if (s.target != seg.target || s.centre != seg.centre) continue;
      if (found != nullptr) return std::unexpected(label + ": the kernel holds it more than once");
      found = &s;
    }
    if (found == nullptr) return std::unexpected(label + ": missing from the kernel");
    if (found->type != 2) {
      return std::unexpected(label + ": type " + std::to_string(found->type) +
                             ", only type 2 (Chebyshev position) is supported");
    }
    if (found->frame != 1) {
      return std::unexpected(label + ": frame " + std::to_string(found->frame) +
                             ", expected 1 (J2000)");
    }
    auto dir = read_type2_directory(fd, kernel, *found);
    if (!dir) return std::unexpected(label + ": " + dir.error());
    if (dir->record_size != static_cast<double>(e.words_per_record)) {
      return std::unexpected(label + ": record size " + num(dir->record_size) + " words, expected " +
                             std::to_string(e.words_per_record) + " (degree " +
                             std::to_string(seg.degree) + ")");
    }
    if (dir->interval != e.interval) {
      return std::unexpected(label + ": record interval " + num(dir->interval) + " s, expected " +
                             num(e.interval) + " s");
    }
    // Such an entry needs no job, but its segment has still passed the format checks above.
    if (e.record_count == 0) continue;
    // Written as a negated condition so that a NaN bound is refused as well.
    if (!(found->start <= e.start && e.end <= found->end)) {
      return std::unexpected(label + ": covers " + num(found->start) + " to " + num(found->end) +
                             " s, which does not include the range " + num(e.start) + " to " +
                             num(e.end) + " s");
    }
    // The needed records must start a whole number of intervals after the segment's own start.
    // With init 0 and interval 100, a start of 300 gives 3 and is accepted, while 350 gives 3.5
    // and is refused. Multiplying back catches a quotient that only rounded to a whole number.
    const double offset_records = (e.first_record_start - dir->init) / e.interval;
    if (!(offset_records >= 0) || offset_records != std::floor(offset_records) ||
        dir->init + offset_records * e.interval != e.first_record_start) {
      return std::unexpected(label + ": records start at " + num(dir->init) +
                             " s, which is not on the grid of " + num(e.first_record_start) +
                             " s every " + num(e.interval) + " s");
    }
    const auto j0 = static_cast<std::uint64_t>(offset_records);
    // Skipping 3 records and taking 5 needs records 4 to 8, so the segment must have at least 8.
    if (static_cast<double>(j0 + e.record_count) > dir->record_count) {
      return std::unexpected(label + ": has " + num(dir->record_count) +
                             " records, the range needs records " + std::to_string(j0 + 1) +
                             " to " + std::to_string(j0 + e.record_count));
    }
    Job job;
    job.row = row;
    job.entry = &e;
    job.first_kernel_record = j0;
    job.record_bytes = static_cast<std::size_t>(e.words_per_record) * 8;
    // Kernel addresses count 8-byte words from 1. Address 641 is byte 5120, and skipping 3 records
    // of 328 bytes gives 6104.
    job.kernel_begin =
        (static_cast<std::uint64_t>(found->begin_address) - 1) * 8 + j0 * job.record_bytes;
    job.kernel_end = job.kernel_begin + e.record_count * job.record_bytes;
    jobs.push_back(std::move(job));
  }
  // stream tries each job on each chunk, so this order is not needed to find the bytes. It makes
  // the jobs within a chunk run in file order.
  std::sort(jobs.begin(), jobs.end(),
            [](const Job& a, const Job& b) { return a.kernel_begin < b.kernel_begin; });
  return jobs;
}

// Reads the kernel once from start to end: hashes every byte and hands the
// needed ranges to the writer.
std::expected<astronomy::Sha256Digest, std::string> stream(int fd, const std::string& name,
                                                           std::uint64_t size,
                                                           std::vector<Job>& jobs, Writer& writer) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  astronomy::Sha256 hasher;
  std::vector<std::uint8_t> chunk(READ_CHUNK);
  std::uint64_t at = 0;
  // The digest must cover the file from its first byte, wherever the position stood before.
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::unexpected(name + ": " + os_text(errno));
  while (at < size) {
    const ssize_t r = ::read(fd, chunk.data(), chunk.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(name + ": " + os_text(errno));
    }
    // An early end is not an error here; the count of finished records below shows whether
    // anything needed is missing.
    if (r == 0) break;
    const auto n = static_cast<std::uint64_t>(r);
    hasher.update(std::span(chunk.data(), static_cast<std::size_t>(n)));
    for (Job& job : jobs) {
      // The overlap of two half-open ranges. For a chunk [800, 1600) and a job [1000, 5000) it is
      // [1000, 1600): 600 bytes from position 200 of the chunk.
      const std::uint64_t lo = std::max(job.kernel_begin, at);
      const std::uint64_t hi = std::min(job.kernel_end, at + n);
      if (lo >= hi) continue;
      if (!writer.feed(job, chunk.data() + (lo - at), static_cast<std::size_t>(hi - lo))) {
        return std::unexpected(writer.error);
      }
    }
    at += n;
  }
  for (const Job& job : jobs) {
    if (job.done != job.entry->record_count) {
      return std::unexpected(writer.segment_label(job) + ": the file is truncated");
    }
  }
  return hasher.finish();
}

}  // namespace

std::string body_label(std::int32_t naif) {
  const char* name = nullptr;
  switch (naif) {
    case 0: name = "solar system barycentre"; break;
    case 1: name = "Mercury barycentre"; break;
    case 2: name = "Venus barycentre"; break;
    case 3: name = "Earth-Moon barycentre"; break;
    case 4: name = "Mars barycentre"; break;
    case 5: name = "Jupiter barycentre"; break;
    case 6: name = "Saturn barycentre"; break;
    case 7: name = "Uranus barycentre"; break;
    case 8: name = "Neptune barycentre"; break;
    case 9: name = "Pluto barycentre"; break;
    case 10: name = "Sun"; break;
    case 199: name = "Mercury"; break;
    case 299: name = "Venus"; break;
    case 301: name = "Moon"; break;
    case 399: name = "Earth"; break;
    default: break;
  }
  // 301 gives "301 (Moon)"; a number without a name here is printed alone.
  return name ? std::to_string(naif) + " (" + name + ")" : std::to_string(naif);
}

std::expected<ConvertResult, std::string> convert_kernels(const std::string& part1,
                                                          const std::string& part2,
                                                          const std::string& out,
                                                          double range_start, double range_end,
                                                          const ProgressFn& progress) {
  const std::array<std::string, 2> names{part1, part2};
  // The directory does not depend on the digests; they are filled in at the end.
  const CompactLayout placement =
      astronomy::expected_compact_layout(range_start, range_end, astronomy::SourceDigests{});

  std::array<Fd, 2> fds;
  std::array<SpkKernel, 2> kernels;
  std::array<std::vector<Job>, 2> jobs;
  for (std::size_t p = 0; p < 2; ++p) {
    fds[p].fd = ::open(names[p].c_str(), O_RDONLY | O_CLOEXEC);
    if (fds[p].fd < 0) return std::unexpected(names[p] + ": " + os_text(errno));
    auto kernel = read_spk_kernel(fds[p].fd, names[p]);
    if (!kernel) return std::unexpected(kernel.error());
    kernels[p] = std::move(*kernel);
    // The directory holds the first kernel's entries and then the second's, so the step of 14 must
    // equal the number of rows in KERNEL_SEGMENTS.
    auto planned = plan(fds[p].fd, names[p], kernels[p], placement, p * 14);
    if (!planned) return std::unexpected(planned.error());
    jobs[p] = std::move(*planned);
  }

  TempFile temp;
  // The temporary file lies beside the output because rename cannot move a file to another file
  // system. mkstemp replaces the X's in place, so the pattern is the real path only after the
  // call.
  std::string pattern = out + ".partial-XXXXXX";
  temp.file.fd = ::mkstemp(pattern.data());
  if (temp.file.fd < 0) return std::unexpected(out + ": " + os_text(errno));
  temp.path = pattern;
  const std::uint64_t total = placement.data_end + astronomy::COMPACT_TRAILER_BYTES;
  // mkstemp creates the file readable by its owner alone, hence the change of mode. Setting the
  // full size at once lets records be written at any offset, and bytes not written read as zero.
  if (::fchmod(temp.file.fd, 0644) != 0 ||
      ::ftruncate(temp.file.fd, static_cast<off_t>(total)) != 0) {
    return std::unexpected(out + ": " + os_text(errno));
  }

  ConvertResult result;
  for (std::size_t p = 0; p < 2; ++p) {
    Writer writer(temp.file.fd, static_cast<int>(p + 1), names[p], progress);
    auto digest = stream(fds[p].fd, names[p], kernels[p].file_size, jobs[p], writer);
    if (!digest) return std::unexpected(digest.error());
    const auto hex = astronomy::sha256_hex(*digest);
    std::copy(hex.begin(), hex.end(), result.digests[p].begin());
  }

  // Built again from the same range, now with the real digests in its prefix. The records already
  // lie where the first layout placed them, so the digests must not affect any offset.
  const CompactLayout layout =
      astronomy::expected_compact_layout(range_start, range_end, result.digests);
  if (!pwrite_all(temp.file.fd, layout.prefix.data(), layout.prefix.size(), 0)) {
    return std::unexpected(out + ": " + os_text(errno));
  }
  // The trailer: digest of everything written so far, read back in order.
  astronomy::Sha256 hasher;
  std::vector<std::uint8_t> chunk(READ_CHUNK);
  // Covers the bytes from 0 to data_end, header included, so the prefix has to be written before
  // this loop.
  for (std::uint64_t at = 0; at < layout.data_end;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), layout.data_end - at));
    const ssize_t r = ::pread(temp.file.fd, chunk.data(), want, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::unexpected(out + ": reading back the output: " + os_text(errno));
    hasher.update(std::span(chunk.data(), static_cast<std::size_t>(r)));
    at += static_cast<std::uint64_t>(r);
  }
  const auto trailer = astronomy::sha256_hex(hasher.finish());
  if (!pwrite_all(temp.file.fd, reinterpret_cast<const std::uint8_t*>(trailer.data()),
                  trailer.size(), layout.data_end) ||
      ::fsync(temp.file.fd) != 0) {
    return std::unexpected(out + ": " + os_text(errno));
  }
  // Comes after fsync so that the final name does not appear before the contents are on disk. An
  // existing file of that name is replaced in one step.
  if (::rename(temp.path.c_str(), out.c_str()) != 0) {
    return std::unexpected(out + ": " + os_text(errno));
  }
  // The temporary name is gone after the rename, so the destructor must not try to remove it.
  temp.keep = true;
  result.bytes = total;
  return result;
}

}  // namespace tellavor::tools
