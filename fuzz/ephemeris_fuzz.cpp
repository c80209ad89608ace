// The ephemeris file loader against changed copies of the real file: the input
// describes edits (bytes flipped in the header and directory, in the trailer
// or anywhere; the file cut short or grown), which are made to a working copy,
// loaded and undone. A copy that differs from the file in any byte or in its
// length must be refused; the unchanged copy must load.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "astronomy/ephemeris_file/compact.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

namespace astronomy = tellavor::astronomy;
using tellavor::fuzz::check;

struct Copy {
  std::vector<char> original;
  std::string path;
  int fd = -1;

  Copy() {
    std::ifstream in(TELLAVOR_SOURCE_DIR "/resources/de441-1800-2200.ephem", std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    check(original.size() > astronomy::COMPACT_PREFIX_BYTES + astronomy::COMPACT_TRAILER_BYTES, "the file is there");
    const char* shm = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(shm) + "/tellavor-ephemeris-fuzz-" + std::to_string(::getpid()) + ".ephem";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0 && ::pwrite(fd, original.data(), original.size(), 0) == static_cast<ssize_t>(original.size()),
          "the working copy is written");
    check(astronomy::load_compact(path).has_value(), "the unchanged file loads");
  }
  ~Copy() {
    ::close(fd);
    ::unlink(path.c_str());
  }
};

std::uint64_t take(const std::uint8_t*& p, const std::uint8_t* end, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes && p < end; ++i) v = v << 8 | *p++;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Copy copy;
  const std::uint64_t n = copy.original.size();
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;

  // Length: 0 kept, 1 cut by 1..65536 bytes, 2 grown by 1..65536 bytes.
  const std::uint64_t mode = take(p, end, 1) % 3;
  const std::uint64_t delta = take(p, end, 2) + 1;
  const std::uint64_t new_size = mode == 1 ? n - delta : mode == 2 ? n + delta : n;

  // Byte edits: a region, an offset in it, a value to xor in (0 means 1).
  std::map<std::uint64_t, char> edits;
  for (int k = 0; k < 64 && end - p >= 5; ++k) {
    const std::uint64_t region = take(p, end, 1) % 3;
    const std::uint64_t at = take(p, end, 3);
    const std::uint8_t x = static_cast<std::uint8_t>(take(p, end, 1));
    std::uint64_t off = region == 0   ? at % astronomy::COMPACT_PREFIX_BYTES
                        : region == 1 ? n - astronomy::COMPACT_TRAILER_BYTES + at % astronomy::COMPACT_TRAILER_BYTES
                                      : (at * 2654435761u) % n;
    auto [it, fresh] = edits.try_emplace(off, copy.original[off]);
    it->second = static_cast<char>(it->second ^ (x ? x : 1));
  }
  bool changed = new_size != n;
  for (const auto& [off, value] : edits) {
    if (off < new_size && value != copy.original[off]) changed = true;
  }

  for (const auto& [off, value] : edits) check(::pwrite(copy.fd, &value, 1, off) == 1, "edit");
  if (new_size != n) check(::ftruncate(copy.fd, static_cast<off_t>(new_size)) == 0, "resize");

  const auto loaded = astronomy::load_compact(copy.path);
  if (changed) {
    check(!loaded.has_value(), "a changed file is refused");
  } else {
    check(loaded.has_value(), "an unchanged file loads", loaded ? "" : astronomy::debug_form(loaded.error()));
  }

  // Undo: the original length and bytes.
  if (new_size != n) check(::ftruncate(copy.fd, static_cast<off_t>(n)) == 0, "restore length");
  if (new_size < n) {
    check(::pwrite(copy.fd, copy.original.data() + new_size, n - new_size, static_cast<off_t>(new_size)) ==
              static_cast<ssize_t>(n - new_size),
          "restore tail");
  }
  for (const auto& [off, value] : edits) check(::pwrite(copy.fd, &copy.original[off], 1, off) == 1, "undo");
  return 0;
}
