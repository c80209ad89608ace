// UTF-8 decoding and the generated Unicode tables (case_tables.hpp) put to
// use: trimming, full lower-casing with Final_Sigma, scalar counting.
#include "src/places/unicode_text.hpp"

#include <algorithm>
#include <cstring>

#include "src/places/case_tables.hpp"

namespace tellavor::app {
namespace {

namespace cd = case_data;

// Decodes UTF-8 strictly and builds trimming, lower-casing and character counting on that one
// decoder. decode never fails outright: a malformed byte comes back as invalid with length 1, so
// callers that step forward by the length always advance. previous_start gives the same view
// backwards, for trimming the end and for looking at what stands before a sigma. The character
// properties are range lookups in the generated tables. append_lower handles ASCII itself and
// passes other bytes to write_lower_character, which consults the surrounding text only for a
// capital sigma.
struct Decoded {
  char32_t cp;
  std::size_t length;
  bool valid;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded decode(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF, so
  // they fall through to the invalid case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {b0, 1, false};
  }
  // A cut sequence gives up one byte, not the whole rest: E2 82 at the end of the text decodes as
  // two invalid bytes.
  if (i + len > s.size()) return {b0, 1, false};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {b0, 1, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  // min catches the overlong forms that the lead byte lets through: E0 80 80 has the right shape
  // but gives 0, below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {b0, 1, false};
  return {cp, len, true};
}

// The start of the character that ends just before byte i.
std::size_t previous_start(std::string_view s, std::size_t i) {
  // Needs i > 0. It steps back over at most four bytes, the longest sequence, then decodes forward
  // to confirm. In 61 D0 BC with i = 3 it stops at D0, whose two bytes end at 3, and returns 1. In
  // 61 BC with i = 2 the character at 0 ends too early, so the stray BC stands alone and 1 is
  // returned.
  std::size_t j = i - 1;
  const std::size_t stop = i >= 4 ? i - 4 : 0;
  while (j > stop && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
  const Decoded d = decode(s, j);
  return d.valid && j + d.length == i ? j : i - 1;
}

// Checks neither the value nor the space, so the caller must leave room for up to four bytes.
char* write_utf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool in_ranges(const cd::CodeRange* ranges, std::size_t count, char32_t cp) {
  const cd::CodeRange* end = ranges + count;
  // Finds the first range that starts after cp, so only the range before it can hold cp. The table
  // must be sorted and free of overlaps.
  const cd::CodeRange* it = std::upper_bound(
      ranges, end, cp, [](char32_t c, const cd::CodeRange& r) { return c < r.first; });
  return it != ranges && cp <= (it - 1)->last;
}

// Final_Sigma: a cased letter, then case-ignorables, before the sigma, and
// no case-ignorables followed by a cased letter after it.
bool is_final_sigma(std::string_view s, std::size_t at, std::size_t length) {
  bool cased_before = false;
  for (std::size_t i = at; i > 0;) {
    i = previous_start(s, i);
    const Decoded d = decode(s, i);
    // Cased is tested before case-ignorable, so a character that is both counts as a letter. In
    // "ΑΣ'Β" the scan ahead skips the apostrophe, meets Β and returns false.
    if (d.valid && is_cased(d.cp)) {
      cased_before = true;
      break;
    }
    if (!d.valid || !is_case_ignorable(d.cp)) break;
  }
  if (!cased_before) return false;
  for (std::size_t i = at + length; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.valid && is_cased(d.cp)) return false;
    if (!d.valid || !is_case_ignorable(d.cp)) break;
    i += d.length;
  }
  return true;
}

}  // namespace

bool is_white_space(char32_t cp) { return in_ranges(cd::WHITE_SPACE, cd::WHITE_SPACE_COUNT, cp); }
bool is_cased(char32_t cp) { return in_ranges(cd::CASED, cd::CASED_COUNT, cp); }
bool is_case_ignorable(char32_t cp) {
  return in_ranges(cd::CASE_IGNORABLE, cd::CASE_IGNORABLE_COUNT, cp);
}

std::string_view trim_white_space(std::string_view s) {
  // Most texts start and end with a printable ASCII character: nothing to do.
  const auto printable = [](char c) { return c > ' ' && c < 0x7F; };
  // Bytes of multi-byte characters fail this test whether char is signed or not, so they take the
  // full path.
  if (!s.empty() && printable(s.front()) && printable(s.back())) return s;
  std::size_t begin = 0;
  while (begin < s.size()) {
    const Decoded d = decode(s, begin);
    if (!d.valid || !is_white_space(d.cp)) break;
    begin += d.length;
  }
  std::size_t end = s.size();
  // Stopping at begin makes a text of white space alone give an empty view.
  while (end > begin) {
    const std::size_t start = previous_start(s, end);
    const Decoded d = decode(s, start);
    if (!d.valid || start + d.length != end || !is_white_space(d.cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

char* write_lower_character(char* out, std::string_view s, std::size_t& i) {
  const Decoded d = decode(s, i);
  if (!d.valid) {
    *out++ = s[i++];
    return out;
  }
  if (d.cp == U'\u03A3') {
    out = write_utf8(out, is_final_sigma(s, i, d.length) ? U'\u03C2' : U'\u03C3');
  } else {
    // Two-step lookup: the high bits of cp choose a block, the low bits an entry in it. The entry
    // is 0 for no change, a signed distance to the lower-case letter, or, from SPECIAL_BASE up, an
    // index into the multi-character mappings. A distance of 32 takes U+0410 to U+0430.
    const std::int32_t v = cd::LOWER_BLOCKS[cd::LOWER_BLOCK_INDEX[d.cp >> cd::BLOCK_SHIFT]]
                                           [d.cp & (cd::BLOCK_SIZE - 1)];
    if (v >= cd::SPECIAL_BASE) {
      const cd::SpecialLower& sp = cd::SPECIAL_LOWER[v - cd::SPECIAL_BASE];
      for (std::size_t k = 0; k < sp.length; ++k) out = write_utf8(out, sp.to[k]);
    } else if (v == 0) {
      std::memcpy(out, s.data() + i, d.length);
      out += d.length;
    } else {
      out = write_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(d.cp) + v));
    }
  }
  i += d.length;
  return out;
}

void append_lower(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  // Reserves the worst case once, so the writes need no bounds checks, and the returned length
  // cuts off the excess. s must not view out's own storage, which may move here.
  out.resize_and_overwrite(start + MAX_LOWER_BYTES_PER_BYTE * s.size(), [&](char* buffer, std::size_t) {
    char* o = buffer + start;
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b < 0x80) {
        *o++ = b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b);
        ++i;
      } else {
        o = write_lower_character(o, s, i);
      }
    }
    return static_cast<std::size_t>(o - buffer);
  });
}

std::size_t count_scalar_values(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += decode(s, i).length;
  return n;
}

}  // namespace tellavor::app
