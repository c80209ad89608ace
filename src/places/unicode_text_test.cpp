// Normalisation of queries and keys: White_Space trimming, full Unicode
// lower-casing (Cyrillic, Greek final sigma, dotted capital I, Latin with
// diacritics), ё -> е and hyphen -> space, and nothing more.
#include <gtest/gtest.h>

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
