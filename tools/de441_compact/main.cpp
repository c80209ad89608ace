// de441-compact: writes Tellavor's compact ephemeris file from the two
// parts of JPL DE441 (NAIF SPK kernels). See --help.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "astronomy/ephemeris_file/compact.hpp"
#include "tools/de441_compact/convert.hpp"

namespace {

// The byte counts and year ranges in this text are plain literals, so changing a layout or a range
// constant leaves them as they are; they must be updated by hand.
constexpr std::string_view HELP =
    "usage: de441-compact [--full] PART1.bsp PART2.bsp OUT\n"
    "\n"
    "Writes Tellavor's compact ephemeris file OUT from the two parts of the JPL DE441\n"
    "planetary ephemeris, de441_part-1.bsp and de441_part-2.bsp (NAIF DAF/SPK kernels,\n"
    "little-endian), or two kernels shaped like them.\n"
    "\n"
    "  (default)  the compact layout: 1800 to 2200, 43,662,762 bytes\n"
    "             (Tellavor loads it as de441-1800-2200.ephem)\n"
    "  --full     the full layout: years 0 to 2300, 250,462,778 bytes\n"
    "  --help     this text\n"
    "\n"
    "From each kernel the fourteen type 2 segments (Mercury to Pluto barycentres and the\n"
    "Sun relative to the solar system barycentre, Moon and Earth relative to the\n"
    "Earth-Moon barycentre, Mercury and Venus relative to their barycentres) are checked\n"
    "(type 2, frame J2000, degree, record interval and size, records on the grid, finite\n"
    "coefficients, coverage of the range) and their records copied verbatim. The header\n"
    "carries the SHA-256 of each kernel as its source digests; the file ends with the\n"
    "SHA-256 of everything before it. The kernels are read once each, front to back.\n"
    "Nothing is written under OUT unless the whole file is complete.\n"
    "\n"
    "Tellavor accepts the file only when it was built with the same source digests:\n"
    "  cmake -DTELLAVOR_EPHEMERIS_SOURCE_DIGEST_1=<digest 1> \\\n"
    "        -DTELLAVOR_EPHEMERIS_SOURCE_DIGEST_2=<digest 2> ...\n"
    "The digests are printed at the end of a run.\n";

}  // namespace

// Parses the whole command line before touching a kernel, then hands the work to convert_kernels
// and reports the result. Options may stand before, between or after the file names, but the order
// of the names counts: the first two are parts 1 and 2, the third is the output. Exit status is 0
// on success or help, 2 for a bad command line and 1 when the conversion fails.
int main(int argc, char** argv) {
  using namespace tellavor;
  bool full = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments are handled left to right, so help wins only over what follows it: "--help --bad"
    // exits with 0, "--bad --help" with 2.
    if (arg == "--help" || arg == "-h") {
      std::fwrite(HELP.data(), 1, HELP.size(), stdout);
      return 0;
    }
    if (arg == "--full") {
      full = true;
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "de441-compact: unknown option %s (see --help)\n", argv[i]);
      return 2;
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 3) {
    std::fprintf(stderr, "usage: de441-compact [--full] PART1.bsp PART2.bsp OUT (see --help)\n");
    return 2;
  }

  // When stdout is a pipe or a file, progress stays an empty function, and stdout then carries
  // only the closing summary with the digests.
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  tools::ProgressFn progress;
  if (terminal) {
    progress = [](const tools::SegmentDone& d) {
      std::printf("part %d: %s relative to %s: %llu records\n", d.part,
                  tools::body_label(d.target).c_str(), tools::body_label(d.centre).c_str(),
                  static_cast<unsigned long long>(d.records));
      std::fflush(stdout);
    };
  }
  // Both ends must come from the same layout, so the one flag picks each of them.
  const double a = full ? astronomy::FULL_RANGE_START : astronomy::COMPACT_RANGE_START;
  const double b = full ? astronomy::FULL_RANGE_END : astronomy::COMPACT_RANGE_END;
  const auto result = tools::convert_kernels(files[0], files[1], files[2], a, b, progress);
  if (!result) {
    std::fprintf(stderr, "de441-compact: %s\n", result.error().c_str());
    return 1;
  }
  // Each digest is 64 characters, SHA-256 in hexadecimal. The explicit length avoids relying on a
  // terminator in the array, and the string supplies the one that %s needs.
  const std::string d1(result->digests[0].data(), 64);
  const std::string d2(result->digests[1].data(), 64);
  std::printf("wrote %s (%llu bytes, %s layout)\nsource digest 1: %s\nsource digest 2: %s\n",
              files[2].c_str(), static_cast<unsigned long long>(result->bytes),
              full ? "full" : "compact", d1.c_str(), d2.c_str());
  // A mismatch is not a failure: the file is already complete, so the note goes to stderr and the
  // exit status stays 0.
  if (result->digests != astronomy::built_in_source_digests()) {
    std::fprintf(stderr,
                 "note: this build of Tellavor accepts other source digests; to load the file,\n"
                 "configure it with -DTELLAVOR_EPHEMERIS_SOURCE_DIGEST_1=%s\n"
                 "                  -DTELLAVOR_EPHEMERIS_SOURCE_DIGEST_2=%s\n",
                 d1.c_str(), d2.c_str());
  }
  return 0;
}
