// Unicode character data for query normalisation, generated at build time
// from data/unicode (UnicodeData.txt, SpecialCasing.txt, DerivedCoreProperties.txt,
// PropList.txt) by gen/case_table_gen.cpp into case_tables.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tellavor::app::case_data {

// Full lower-case mapping, two stages: LOWER_BLOCKS[LOWER_BLOCK_INDEX[cp >> 7]][cp & 127].
// A value below SPECIAL_BASE is the difference lower - cp (0: unchanged);
// SPECIAL_BASE + i names SPECIAL_LOWER[i], a mapping to several characters.
inline constexpr std::int32_t SPECIAL_BASE = 0x200000;
inline constexpr std::size_t BLOCK_SHIFT = 7;
inline constexpr std::size_t BLOCK_SIZE = std::size_t{1} << BLOCK_SHIFT;
inline constexpr std::size_t BLOCK_COUNT = 0x110000 >> BLOCK_SHIFT;

struct SpecialLower {
  char32_t from;
  char32_t to[3];
  std::uint8_t length;
};

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

extern const std::uint8_t LOWER_BLOCK_INDEX[BLOCK_COUNT];
extern const std::int32_t LOWER_BLOCKS[][BLOCK_SIZE];
extern const SpecialLower SPECIAL_LOWER[];
extern const std::size_t SPECIAL_LOWER_COUNT;

// Sorted, disjoint ranges of the properties Cased and Case_Ignorable (for the
// final sigma context) and White_Space.
extern const CodeRange CASED[];
extern const std::size_t CASED_COUNT;
extern const CodeRange CASE_IGNORABLE[];
extern const std::size_t CASE_IGNORABLE_COUNT;
extern const CodeRange WHITE_SPACE[];
extern const std::size_t WHITE_SPACE_COUNT;

}  // namespace tellavor::app::case_data
