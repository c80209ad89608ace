// Unicode text helpers on UTF-8: White_Space trimming, the full (locale-
// independent) lower-case mapping with the Final_Sigma context of the Unicode
// Standard (section 3.13), and counting scalar values. Bytes that are not
// valid UTF-8 are kept as they are and count as one character each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tellavor::app {

bool is_white_space(char32_t cp);
bool is_cased(char32_t cp);
bool is_case_ignorable(char32_t cp);

// Removes Unicode White_Space from both ends.
std::string_view trim_white_space(std::string_view utf8);

// Appends the full lower-case mapping of `utf8` ("İ" gives "i̇", a final
// capital sigma "ς").
void append_lower(std::string& out, std::string_view utf8);

// No character's lower-case mapping is longer in UTF-8 than three bytes for
// each byte of the character (the longest, "İ", gives three for two).
inline constexpr std::size_t MAX_LOWER_BYTES_PER_BYTE = 3;

// Writes the full lower-case mapping of the character that begins at byte i
// of `utf8` (a final sigma judged within `utf8`; a byte that begins no valid
// character is copied) to `out`, moves i behind the character and returns
// the end of what it wrote.
char* write_lower_character(char* out, std::string_view utf8, std::size_t& i);

std::size_t count_scalar_values(std::string_view utf8);

}  // namespace tellavor::app
