// Russian display names of the built-in table are names, not inflected
// forms («Планом» for Plano, «Фейсалабаде» for Faisalabad). The check is the
// rule of data/cities/find_inflected_names.py: a name whose last word ends in
// a case ending is suspect when cutting the ending off (and putting back a
// nominative ending) brings its loose transliteration closer to one of the
// row's plain-ASCII names. Names that match the rule and are right all the
// same are listed in testdata/genuine_case_endings.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/places/places.hpp"
#include "src/places/unicode_text.hpp"

namespace tellavor::app {
namespace {

// Expects well-formed UTF-8: the lead byte alone decides the length. If the text stops inside a
// sequence, the bytes that are there still give one code point.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The shift leaves just the payload bits of the lead byte. For П, bytes D0 9F, length is 2: D0
    // & 1F = 10, then (10 << 6) | 1F = 41F, all in hex.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// Trimmed, lower case, "-" as a space.
std::u32string normal_form(std::string_view utf8) {
  std::string lower;
  append_lower(lower, trim_white_space(utf8));
  std::u32string out = decode_utf8(lower);
  // With the hyphen as a space, the last word of «Хай-Уиком» is «уиком». It also keeps skeleton()
  // from dropping the hyphen and joining the two words.
  std::replace(out.begin(), out.end(), U'-', U' ');
  return out;
}

// Keys are lower-case letters only, so callers pass text that has been through normal_form().
const std::map<char32_t, std::u32string_view>& transliteration() {
  static const std::map<char32_t, std::u32string_view> table = {
      {U'а', U"a"}, {U'б', U"b"},  {U'в', U"v"}, {U'г', U"g"}, {U'д', U"d"},  {U'е', U"e"},  {U'ё', U"e"},
      {U'ж', U"zh"}, {U'з', U"z"}, {U'и', U"i"}, {U'й', U"i"}, {U'к', U"k"},  {U'л', U"l"},  {U'м', U"m"},
      {U'н', U"n"}, {U'о', U"o"},  {U'п', U"p"}, {U'р', U"r"}, {U'с', U"s"},  {U'т', U"t"},  {U'у', U"u"},
      {U'ф', U"f"}, {U'х', U"h"},  {U'ц', U"ts"}, {U'ч', U"ch"}, {U'ш', U"sh"}, {U'щ', U"sh"}, {U'ъ', U""},
      {U'ы', U"i"}, {U'ь', U""},   {U'э', U"e"}, {U'ю', U"iu"}, {U'я', U"ia"}};
  return table;
}

// A rough sound-alike form of a normal-form text in Latin letters: few
// letter distinctions, no doubled letters.
std::u32string skeleton(std::u32string text) {
  std::erase_if(text, [](char32_t c) { return !((c >= U'a' && c <= U'z') || c == U' ' || c >= 0x80); });
  // Each pair runs over the whole text before the next one starts, so order matters: "sch", "ck"
  // and "qu" must come before the single "c" and "q". "ch" has no pair and becomes "kh" through
  // "c", on both sides of the comparison: «Соача» and Soacha both give "soakha".
  static constexpr std::u32string_view REPLACEMENTS[][2] = {
      {U"sch", U"sh"}, {U"ph", U"f"}, {U"th", U"t"}, {U"ck", U"k"}, {U"kh", U"h"}, {U"qu", U"kv"},
      {U"x", U"ks"},   {U"w", U"v"},  {U"c", U"k"},  {U"q", U"k"},  {U"y", U"i"},  {U"j", U"i"},
      {U"ou", U"u"},   {U"oo", U"u"}, {U"ee", U"i"}, {U"ea", U"i"}, {U"dzh", U"zh"}};
  for (const auto& [from, to] : REPLACEMENTS) {
    std::u32string replaced;
    for (std::size_t at = 0; at < text.size();) {
      if (text.compare(at, from.size(), from) == 0) {
        replaced += to;
        at += from.size();
      } else {
        replaced += text[at++];
      }
    }
    text = std::move(replaced);
  }
  // Runs last so that pairs made by the replacements or by transliteration collapse too: «ий»
  // arrives as "ii" and ends as "i".
  text.erase(std::unique(text.begin(), text.end()), text.end());
  return text;
}

std::u32string transliterate(std::u32string_view cyrillic) {
  std::u32string latin;
  for (char32_t c : cyrillic) {
    const auto it = transliteration().find(c);
    if (it != transliteration().end()) {
      latin += it->second;
    } else {
      // A character without an entry is kept. Latin letters then compare as usual, while an
      // unmapped non-ASCII letter survives skeleton() and counts as a difference.
      latin += c;
    }
  }
  return skeleton(std::move(latin));
}

// Levenshtein distance that keeps two rows instead of the full matrix. At the start of pass i,
// previous[j] is the distance between the first i - 1 characters of a and the first j of b.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
    }
    std::swap(previous, current);
  }
  // The last swap left the finished row in previous. With an empty a the loop never runs and the
  // initial row gives b.size().
  return previous[b.size()];
}

std::size_t nearest(std::u32string_view latin, const std::vector<std::u32string>& forms) {
  std::size_t best = SIZE_MAX;
  for (const std::u32string& f : forms) best = std::min(best, edit_distance(latin, f));
  return best;
}

// The nominative form the rule suggests for `name`, or empty when the name
// does not match the rule.
std::u32string suspected_nominative(std::string_view name, const std::vector<std::u32string>& ascii_forms) {
  // The order of endings and tails decides the answer, because the first guess that passes is
  // returned, not the closest one. «Альбом» against Alba yields «альб» (distance 1) before «альба»
  // (distance 0) is tried.
  static constexpr std::u32string_view ENDINGS[] = {
      U"скими", U"ского", U"скому", U"ским", U"ском", U"ской", U"ских", U"ами", U"ями", U"ого", U"его",
      U"ому",   U"ему",   U"ом",    U"ем",   U"ём",   U"ой",   U"ей",   U"ою",  U"ею",  U"ым",  U"им",
      U"ах",    U"ях",    U"ов",    U"ев",   U"ы",    U"у",    U"ю",    U"е",   U"и"};
  // The empty tail serves names that end in a consonant, such as «порбандар» from «порбандаром».
  static constexpr std::u32string_view NOMINATIVE_TAILS[] = {U"",  U"а",  U"о",  U"е",  U"я",  U"ь",  U"й",  U"и",
                                                             U"ы", U"ий", U"ый", U"ой", U"ая", U"ое", U"ск"};
  const std::u32string normal = normal_form(name);
  const std::size_t space = normal.rfind(U' ');
  const std::u32string_view last_word = std::u32string_view(normal).substr(space == normal.npos ? 0 : space + 1);
  // Distance of the uncut name, which a guess has to beat. A name that already matches a Latin
  // form exactly has 0 here and can never be flagged, as with «Салем» and Salem.
  const std::size_t whole = nearest(transliterate(normal), ascii_forms);
  for (std::u32string_view ending : ENDINGS) {
    // At least two letters of the last word must remain before the ending, so very short words are
    // not cut down to nothing.
    if (!last_word.ends_with(ending) || last_word.size() < ending.size() + 2) continue;
    const std::u32string_view stem = std::u32string_view(normal).substr(0, normal.size() - ending.size());
    for (std::u32string_view tail : NOMINATIVE_TAILS) {
      // Putting the same ending back gives the name itself, whose distance is already in whole.
      if (tail == ending) continue;
      const std::u32string guess = std::u32string(stem) + std::u32string(tail);
      const std::u32string latin = transliterate(guess);
      const std::size_t d = nearest(latin, ascii_forms);
      // A guess must be strictly closer and also close in itself: one edit for skeletons under 8
      // characters, two for 8 to 11, and so on. «Фейсалабаде» is 2 away from "faisalabad"; cutting
      // «е» gives "feisalabad", 1 away with a limit of 10 / 4 = 2, so it is returned.
      if (d < whole && d <= std::max<std::size_t>(1, latin.size() / 4)) return guess;
    }
  }
  return {};
}

bool has_cyrillic(std::string_view name) {
  const std::u32string s = decode_utf8(name);
  return std::any_of(s.begin(), s.end(), [](char32_t c) { return c >= 0x400 && c <= 0x4FF; });
}

bool is_ascii_name(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Setting bit 0x20 folds ASCII capitals onto small letters. Requiring a letter also rejects
  // empty pieces and pieces made of digits or punctuation.
  const bool letter = std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
  return ascii && letter;
}

// The suggested nominative for a name, or empty, with the row's other names.
std::string check_name(std::string_view name, std::string_view other_names) {
  if (!has_cyrillic(name)) return {};
  std::vector<std::u32string> ascii_forms;
  // The bound is inclusive so that an empty list, or an empty piece after a final bar, is still
  // visited once; at then moves past the end and the loop stops.
  for (std::size_t at = 0; at <= other_names.size();) {
    std::size_t bar = other_names.find('|', at);
    if (bar == std::string_view::npos) bar = other_names.size();
    const std::string_view piece = other_names.substr(at, bar - at);
    if (is_ascii_name(piece)) ascii_forms.push_back(skeleton(normal_form(piece)));
    at = bar + 1;
  }
  if (ascii_forms.empty()) return {};
  std::string out;
  for (char32_t c : suspected_nominative(name, ascii_forms)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));  // the rule only makes Cyrillic and ASCII letters
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(CityNames, TheRuleFlagsInflectedFormsAndPassesNames) {
  struct Case {
    std::string_view name;
    std::string_view other_names;
    bool flagged;
  };
  const Case cases[] = {
      {"Планом", "Plano", true},
      {"Альбом", "Alba", true},
      {"Порбандаром", "Porbandar", true},
      {"Баменды", "Bamenda", true},
      {"Фейсалабаде", "Фейсалабад|فیصل آباد|Faisalabad", true},
      {"Масаки", "Masaka", true},
      {"Соачу", "Soacha", true},
      {"Плано", "Plano", false},
      {"Бирмингем", "Birmingham", false},
      {"Салем", "Salem", false},
      {"Ханой", "Hanoi", false},
      {"Хай-Уиком", "High Wycombe", false},
      {"Москва", "Moscow", false},
      {"Planom", "Plano", false},  // Latin display names are not checked
      {"Планом", "", false},       // nothing to compare with
      {"Планом", "Плано", false},
  };
  // Only whether something is suggested is compared here, since the suggestion need not be the
  // right nominative.
  for (const Case& c : cases) EXPECT_EQ(!check_name(c.name, c.other_names).empty(), c.flagged) << c.name;
  // Pins one suggestion exactly. «План» and «плана» are both 1 away from "plano", no better than
  // «планом», so «плано» at 0 is the first to pass. It is lower case because guesses are built
  // from the normal form.
  EXPECT_EQ(check_name("Планом", "Plano"), "плано");
}

TEST(CityNames, BuiltInNamesAreNominative) {
  std::ifstream in(std::string(TELLAVOR_SOURCE_DIR) + "/src/places/testdata/genuine_case_endings.txt",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::set<std::string> genuine;
  for (std::string line; std::getline(in, line);) {
    // Names are later looked up byte for byte, so a trailing space or carriage return in the list
    // would keep an entry from matching.
    if (!line.empty() && !line.starts_with('#')) genuine.insert(line);
  }
  ASSERT_GT(genuine.size(), 100u);

  const std::string_view text = city_table();
  std::set<std::string> matched_genuine;
  std::size_t row = 0;
  for (std::size_t pos = 0; pos < text.size(); ++row) {
    const std::size_t end = text.find("\r\n", pos);
    // Every row, the last one included, must end in CR LF; otherwise the scan cannot go on and the
    // test stops here.
    ASSERT_NE(end, std::string_view::npos);
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 2;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    const std::string_view name = line.substr(0, tab1);
    // The second column holds the other names, separated by bars. Later columns are not checked.
    const std::string suggestion = check_name(name, line.substr(tab1 + 1, tab2 - tab1 - 1));
    if (suggestion.empty()) continue;
    if (genuine.contains(std::string(name))) {
      // Remembered so that the loop at the end can report list entries that no row needs any more.
      // One entry covers all rows with that name.
      matched_genuine.insert(std::string(name));
    } else {
      // Not fatal, so a single run reports all suspect rows.
      ADD_FAILURE() << "row " << row << ": «" << name << "» looks inflected (nominative «" << suggestion
                    << "»?): " << line;
    }
  }
  // An exact count: adding or removing a row of the table means changing this number too.
  EXPECT_EQ(row, 70256u);
  // The list names only what the rule still matches.
  for (const std::string& name : genuine) EXPECT_TRUE(matched_genuine.contains(name)) << "«" << name << "» not matched";
}

}  // namespace
}  // namespace tellavor::app
