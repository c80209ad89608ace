// Unicode character data for query normalisation, generated at build time
// from data/unicode (UnicodeData.txt, SpecialCasing.txt, DerivedCoreProperties.txt,
// PropList.txt) by gen/case_table_gen.cpp into case_tables.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tellavor::app::case_data {

// Full lower-case mapping, two stages: kLowerBlocks[kLowerBlockIndex[cp >> 7]][cp & 127].
// A value below kSpecialBase is the difference lower - cp (0: unchanged);
// kSpecialBase + i names kSpecialLower[i], a mapping to several characters.
inline constexpr std::int32_t kSpecialBase = 0x200000;
inline constexpr std::size_t kBlockShift = 7;
inline constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
inline constexpr std::size_t kBlockCount = 0x110000 >> kBlockShift;

struct SpecialLower {
  char32_t from;
  char32_t to[3];
  std::uint8_t length;
};

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

extern const std::uint8_t kLowerBlockIndex[kBlockCount];
extern const std::int32_t kLowerBlocks[][kBlockSize];
extern const SpecialLower kSpecialLower[];
extern const std::size_t kSpecialLowerCount;

// Sorted, disjoint ranges of the properties Cased and Case_Ignorable (for the
// final sigma context) and White_Space.
extern const CodeRange kCased[];
extern const std::size_t kCasedCount;
extern const CodeRange kCaseIgnorable[];
extern const std::size_t kCaseIgnorableCount;
extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpaceCount;

}  // namespace tellavor::app::case_data
