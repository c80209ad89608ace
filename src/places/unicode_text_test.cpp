// Normalisation of queries and keys: White_Space trimming, full Unicode
// lower-casing (Cyrillic, Greek final sigma, dotted capital I, Latin with
// diacritics), ё -> е and hyphen -> space, and nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/places/places.hpp"
#include "src/places/unicode_text.hpp"

namespace tellavor::app {
namespace {

TEST(NormalizeQuery, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"  МОСКВА ", "москва"},
      {"Орёл", "орел"},
      {"ОРЁЛ", "орел"},
      {"Йошкар-Ола", "йошкар ола"},
      {"-м", " м"},
      {" - м", "  м"},
      {"Нью  Йорк", "нью  йорк"},               // runs of spaces are kept
      {"Ростов\u2013на\u2013Дону", "ростов\u2013на\u2013дону"},  // other dashes are kept
      {"O'Higgins", "o'higgins"},
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},                  // final sigma at the end of the word
      {"ΣΑΣ ΣΑΣ", "σας σας"},
      {"Σ", "σ"},                                // no cased letter before it
      {"ΑΣ'Β", "ασ'β"},                          // case-ignorable apostrophe, then a letter
      {"ΑΣ'", "ας'"},
      {"İstanbul", "i\u0307stanbul"},            // full mapping, not the Turkish one
      {"IŞIK", "işik"},
      {"ÀÉÎÕÜ ŁÓDŹ ÅÆØ", "àéîõü łódź åæø"},
      {"ǅ", "ǆ"},
      {"ΩMEGA Ⅻ", "ωmega ⅻ"},
      {"\u00A0\u3000\u2029\tКиев\u0085\u202F", "киев"},  // Unicode White_Space
      {"\u200BКиев", "\u200Bкиев"},              // U+200B is not White_Space
      {"\x1F" "a", "\x1F" "a"},                    // nor is U+001F
      {"", ""},
      {"   ", ""},
      {"\xFF" "ABC", "\xFF" "abc"},                // bytes that are not UTF-8 stay
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalize_query(in), want) << in;
}

// The normalisation as first written: trim, lower-case the whole text, then
// replace "ё" and "-" byte by byte. The one-pass form must agree with it.
std::string plain_normalized(std::string_view text) {
  std::string out;
  append_lower(out, trim_white_space(text));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '-') {
      out[i] = ' ';
    } else if (out[i] == '\xD1' && i + 1 < out.size() && out[i + 1] == '\x91') {
      out[i] = '\xD0';
      out[i + 1] = '\xB5';
      ++i;
    }
  }
  return out;
}

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(NormalizeQuery, OnePassAgreesWithThePlainFormForEveryCharacter) {
  // Planes 0 and 1 hold every character with a lower-case mapping.
  for (char32_t cp = 0; cp <= 0x1FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string c = utf8(cp);
    // Alone and between letters (trimming, final sigma); the two- and one-byte
    // characters also after a letter and after a cut lead byte.
    std::vector<std::string> texts{c, "Я" + c + "z"};
    if (cp < 0x800) texts.insert(texts.end(), {"A" + c, "\xD0" + c});
    for (const std::string& text : texts) {
      const std::string got = normalize_query(text);
      ASSERT_EQ(got, plain_normalized(text)) << "U+" << std::hex << static_cast<unsigned>(cp);
      ASSERT_LE(got.size(), MAX_LOWER_BYTES_PER_BYTE * text.size());
    }
  }
  // Cut and stray bytes around the Cyrillic leads.
  for (const char* text : {"\xD0", "\xD1", "\xD0\xD0\x81", "\xD1\x41", "\x91\xD1", "\xD1\x91\x91", "\xD0\xC0"}) {
    EXPECT_EQ(normalize_query(text), plain_normalized(text));
  }
}

TEST(NormalizeQuery, OnePassAgreesWithThePlainFormForEveryTableKey) {
  const std::string_view table = city_table();
  std::size_t texts = 0;
  for (std::size_t pos = 0; pos < table.size();) {
    const std::size_t lf = table.find('\n', pos);
    const std::string_view line = table.substr(pos, lf - pos);
    pos = lf + 1;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    std::vector<std::string_view> texts_of_row{line.substr(0, tab1)};
    const std::string_view others = line.substr(tab1 + 1, tab2 - tab1 - 1);
    for (std::size_t at = 0; at <= others.size() && !others.empty();) {
      const std::size_t bar = std::min(others.find('|', at), others.size());
      texts_of_row.push_back(others.substr(at, bar - at));
      at = bar + 1;
    }
    for (std::string_view text : texts_of_row) {
      ASSERT_EQ(normalize_query(text), plain_normalized(text)) << text;
      ++texts;
    }
  }
  EXPECT_GT(texts, 120000u);
}

TEST(UnicodeText, CountsScalarValues) {
  EXPECT_EQ(count_scalar_values(""), 0u);
  EXPECT_EQ(count_scalar_values("м"), 1u);
  EXPECT_EQ(count_scalar_values(" м"), 2u);
  EXPECT_EQ(count_scalar_values("i\u0307"), 2u);
  EXPECT_EQ(count_scalar_values("\U0001F600"), 1u);
  EXPECT_EQ(count_scalar_values("\xE2\x82"), 2u);  // a cut sequence: two bytes, two characters
}

TEST(UnicodeText, TrimsOnlyWhiteSpace) {
  EXPECT_EQ(trim_white_space("\u2003 Имя \u2003"), "Имя");
  EXPECT_EQ(trim_white_space("\u200B"), "\u200B");
  EXPECT_EQ(trim_white_space("a\u00A0b"), "a\u00A0b");
}

}  // namespace
}  // namespace tellavor::app
