// Reading NAIF DAF/SPK kernels without the SPICE library: the file record,
// the chain of summary records and the trailer of type 2 (Chebyshev
// position) segments. Only little-endian ("LTL-IEEE") kernels are read.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tellavor::tools {

// One SPK segment summary (ND = 2 doubles, NI = 6 integers).
struct SpkSummary {
  double start = 0;  // coverage, TDB seconds from J2000
  double end = 0;
  std::int32_t target = 0;
  std::int32_t centre = 0;
  std::int32_t frame = 0;  // 1 = J2000
  std::int32_t type = 0;   // 2 = Chebyshev position, velocity by differentiation
  std::int32_t begin_address = 0;  // 1-based double-word addresses, inclusive
  std::int32_t end_address = 0;
};

// The four words that close a type 2 segment.
struct Type2Directory {
  double init = 0;     // start of the first record, s
  double interval = 0; // record length, s
  double record_size = 0;  // words per record
  double record_count = 0;
};

struct SpkKernel {
  std::string internal_name;  // LOCIFN, trailing blanks removed
  std::uint64_t file_size = 0;
  std::vector<SpkSummary> summaries;  // in file order
};

// Reads the file record and every summary of the open kernel `fd`; `name`
// only labels the messages. Refuses anything but a little-endian DAF/SPK.
std::expected<SpkKernel, std::string> read_spk_kernel(int fd, const std::string& name);

// Reads and checks the trailer words of a type 2 segment.
std::expected<Type2Directory, std::string> read_type2_directory(int fd, const SpkKernel& kernel,
                                                                const SpkSummary& summary);

// Reads `count` words starting at the 1-based word address `address`.
std::expected<std::vector<double>, std::string> read_words(int fd, std::int64_t address,
                                                           std::size_t count);

}  // namespace tellavor::tools
