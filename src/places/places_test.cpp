// The built-in city table's invariants and the search rules: on a small
// fixture table where the order and score matter, and on the real table.
#include "src/places/places.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "platform/json/writer.hpp"
#include "platform/tz/zone.hpp"

namespace tellavor::app {
namespace {

// Returns one piece more than there are separators, so "a||b" gives "a", "" and "b", and an empty
// text gives one empty piece. Callers for whom an empty field means "no items" test for that
// before splitting. The pieces are views into `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// Stricter than the loader's own reading: at most five digits after the point. For "-4.25" the
// integer part starts at 1, the point is at 2, the fraction starts at 3 and i ends at 5, so two
// fraction digits are counted; "1." counts none and fails.
bool is_decimal(std::string_view s) {
  std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  const std::size_t int_start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == int_start) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const std::size_t frac_start = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i == s.size() && i - frac_start >= 1 && i - frac_start <= 5;
}

// Walks the raw text beside the parsed table. The loader leaves out a row it can't parse, which
// would shift the rows after it, so comparing row n of the text with cities[n] shows a dropped row
// as well as a misread one.
TEST(CityTable, BuiltInTextKeepsItsFormatAndOrder) {
  const std::string_view text = city_table();
  // The size in bytes and the row count at the end are pinned: a change of the table's data has to
  // change both checks knowingly.
  ASSERT_EQ(text.size(), 6035634u);
  // The loader strips no byte order mark; one would become part of the first city's name and of
  // its first search key.
  ASSERT_FALSE(text.starts_with("\xEF\xBB\xBF"));
  ASSERT_TRUE(text.ends_with("\r\n"));
  std::size_t rows = 0;
  long long previous_population = -1;
  std::set<std::string_view> zones;
  const std::vector<City>& cities = city_table_once();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    ASSERT_NE(lf, std::string_view::npos);
    // Rules out an empty line, for which lf - 1 would lie before the row and the length lf - 1 -
    // pos would wrap around.
    ASSERT_GT(lf, pos);
    ASSERT_EQ(text[lf - 1], '\r') << "row " << rows;
    const std::string_view line = text.substr(pos, lf - 1 - pos);
    pos = lf + 1;
    ASSERT_EQ(line.find('\r'), std::string_view::npos);
    const auto f = split(line, '\t');
    // parse_city_line is content with seven fields and never reads the eighth, so the population
    // is checked only here.
    ASSERT_EQ(f.size(), 8u) << line;
    EXPECT_FALSE(f[0].empty()) << line;
    // The name becomes one key as a whole; only the other names are split at "|".
    EXPECT_EQ(f[0].find('|'), std::string_view::npos) << line;
    EXPECT_EQ(f[2].find('|'), std::string_view::npos) << line;
    if (!f[1].empty()) {
      const auto others = split(f[1], '|');
      // With the name that is up to ten keys, more than the four heads a SearchKeys holds. Rows
      // with more than four keys are passed by HeadFilter and have their keys read.
      EXPECT_LE(others.size(), 9u) << line;
      for (std::string_view o : others) EXPECT_FALSE(o.empty()) << line;
    }
    EXPECT_TRUE(f[3].size() == 2 && f[3][0] >= 'A' && f[3][0] <= 'Z' && f[3][1] >= 'A' && f[3][1] <= 'Z')
        << line;
    EXPECT_TRUE(is_decimal(f[4]) && is_decimal(f[5])) << line;
    EXPECT_FALSE(f[6].empty()) << line;
    zones.insert(f[6]);
    for (std::string_view field : f) {
      EXPECT_FALSE(field.starts_with(' ') || field.ends_with(' ')) << line;
    }
    // An empty field would pass as 0 here, since the loop checks only the characters that are
    // there.
    long long population = 0;
    for (char c : f[7]) {
      ASSERT_TRUE(c >= '0' && c <= '9') << line;
      population = population * 10 + (c - '0');
    }
    // Equal populations are allowed. Search answers keep table order within each score, so this
    // order is what puts the larger city first.
    if (previous_population >= 0) {
      EXPECT_LE(population, previous_population) << line;
    }
    previous_population = population;
    // The loader's own decimal reading agrees with a full parse.
    double lat = 0;
    double lon = 0;
    std::from_chars(f[4].data(), f[4].data() + f[4].size(), lat);
    std::from_chars(f[5].data(), f[5].data() + f[5].size(), lon);
    // Guards the indexing below, and fails when the loader returned fewer rows than the text has.
    ASSERT_LT(rows, cities.size());
    // Exact equality is right for these doubles: both sides come from from_chars, which gives the
    // nearest value for the same digits.
    EXPECT_EQ(cities[rows].lat, lat) << line;
    EXPECT_EQ(cities[rows].lon, lon) << line;
    EXPECT_EQ(cities[rows].name, f[0]);
    ++rows;
  }
  EXPECT_EQ(rows, 70256u);
  // The zero byte separates the keys in their joined form, so it must not occur in the text.
  EXPECT_EQ(text.find('\0'), std::string_view::npos);
  for (std::string_view zone : zones) EXPECT_TRUE(platform::tz::find_zone(zone)) << zone;
}

TEST(CityTable, EveryRowParsesInTableOrder) {
  const std::vector<City>& cities = city_table_once();
  ASSERT_EQ(cities.size(), 70256u);
  EXPECT_EQ(&cities, &city_table_once());  // made once
  const City& first = cities[0];
  // The first row of that name, which by the table's order is the one with the largest population.
  const City& moscow = *std::find_if(cities.begin(), cities.end(),
                                     [](const City& c) { return c.name == "Москва"; });
  EXPECT_EQ(moscow.region, "Москва");
  EXPECT_EQ(moscow.country, "RU");
  EXPECT_EQ(moscow.zone, "Europe/Moscow");
  EXPECT_EQ(moscow.lat, 55.75204);
  EXPECT_EQ(moscow.lon, 37.61781);
  EXPECT_EQ(moscow.search_keys.list(), (std::vector<std::string_view>{"москва", "moscow"}));
  // Views into the built-in text, not copies.
  const std::string_view text = city_table();
  EXPECT_TRUE(first.name.data() >= text.data() && first.name.data() < text.data() + text.size());
  for (const City& c : cities) {
    // Holds even for a row without other names, because next_search_key yields the name first in
    // every case.
    ASSERT_FALSE(c.search_keys.empty());
    ASSERT_TRUE(c.lat >= -90 && c.lat <= 90 && c.lon >= -180 && c.lon <= 180) << c.name;
  }
}

// city_table_once keeps a function-local static, which the language initialises once while other
// threads wait. Equal addresses show that the threads got the same list.
TEST(CityTable, ConcurrentFirstUsesShareOneList) {
  std::vector<const std::vector<City>*> seen(4, nullptr);
  std::vector<std::string> answers(4);
  {
    // The jthreads join when this block ends, so the comparisons below read finished results. Both
    // vectors have their full size beforehand and each thread writes only its own element, so no
    // lock is needed.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // `i` is captured by value because the loop changes it while the threads run.
      threads.emplace_back([&, i] {
        answers[i] = search_places("санкт");
        seen[i] = &city_table_once();
      });
    }
  }
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(answers[i], answers[0]);
  }
}

TEST(CityTable, KeysAndLines) {
  // The middle piece is a single space. next_search_key skips a piece only when it is empty before
  // normalising, so this one is yielded and then trimmed to "".
  SearchKeyCursor cursor{"Йошкар-Ола", "Yoshkar-Ola| |Ёшкар"};
  std::vector<std::string> keys;
  std::string key;
  while (next_search_key(cursor, key)) keys.push_back(key);
  // A piece that normalises to nothing stays as an empty key.
  EXPECT_EQ(keys, (std::vector<std::string>{"йошкар ола", "yoshkar ola", "", "ешкар"}));

  auto row = parse_city_line("Гонконг\t香港|Hong Kong\t\tHK\t22.27832\t114.17469\tAsia/Hong_Kong\t7396076");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->region, "");
  EXPECT_EQ(row->search_keys.list(), (std::vector<std::string_view>{"гонконг", "香港", "hong kong"}));
  EXPECT_TRUE(parse_city_line("A\t\tR\tXX\t1\t-2\tEtc/UTC"));  // population is not read
  // Each row breaks one rule: six fields only, a plus sign, an exponent, no digit after the point,
  // no digit before it, and a longitude that is no number.
  for (const char* bad : {"A\t\tR\tXX\t1\t2", "A\t\tR\tXX\t+1\t2\tEtc/UTC\t0", "A\t\tR\tXX\t1e3\t2\tEtc/UTC\t0",
                          "A\t\tR\tXX\t1.\t2\tEtc/UTC\t0", "A\t\tR\tXX\t.5\t2\tEtc/UTC\t0",
                          "A\t\tR\tXX\t1\tx\tEtc/UTC\t0"}) {
    EXPECT_FALSE(parse_city_line(bad)) << bad;
  }
}

// ---- search rules on a fixture table ---------------------------------------

int count_items(const std::string& json) {
  // Counts places by the opening of their objects. Quotes inside a JSON string are escaped, so a
  // city's name can't be counted by mistake.
  int n = 0;
  for (std::size_t at = json.find("{\"name\":"); at != std::string::npos; at = json.find("{\"name\":", at + 1)) ++n;
  return n;
}


// GoogleTest makes a new object for each test, so rows added by one test and the load count don't
// reach the next.
class FixtureSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* rows[] = {
        "Abcde\t\tR1\tAA\t1\t1\tEtc/UTC\t900",       // prefix of "abc"
        "Zed\tAbc|Abcx\tR2\tBB\t2\t2\tEtc/UTC\t800",  // exact through an other name, once only
        "Ab\t\tR3\tCC\t3\t3\tEtc/UTC\t700",           // key shorter than "abc"
        "ABC\t\t\tDD\t4.5\t-4.25\tEtc/UTC\t600",      // exact, empty region
        "Abc-d\t\tR5\tEE\t5\t5\tEtc/UTC\t500",        // prefix ("abc d")
        "Q\tx|abcq\tR6\tFF\t6\t6\tEtc/UTC\t400",      // prefix through an other name
    };
    // The rows must be well formed, as the result is dereferenced without a test. The cities'
    // views point into string literals, which outlive the fixture.
    for (const char* r : rows) cities_.push_back(*parse_city_line(r));
  }
  std::string search(std::string_view q) {
    // The return type has to be spelled out: without it the lambda would return a copy, and the
    // reference handed on by std::function would dangle.
    return search_places(q, [this]() -> const std::vector<City>& {
      ++loads_;
      return cities_;
    });
  }
  std::vector<City> cities_;
  int loads_ = 0;
};

TEST_F(FixtureSearch, ExactFirstThenPrefixEachInTableOrder) {
  // The scan finds Abcde 1, Zed 0, ABC 0, Abc-d 1 and Q 1; the stable partition moves Zed and ABC
  // to the front and keeps the order otherwise. "Ab" is shorter than the query and drops out.
  EXPECT_EQ(search("abc"),
            "[{\"name\":\"Zed\",\"region\":\"R2\",\"country\":\"BB\",\"lat\":2.0,\"lon\":2.0,\"zone\":\"Etc/UTC\"},"
            "{\"name\":\"ABC\",\"region\":\"\",\"country\":\"DD\",\"lat\":4.5,\"lon\":-4.25,\"zone\":\"Etc/UTC\"},"
            "{\"name\":\"Abcde\",\"region\":\"R1\",\"country\":\"AA\",\"lat\":1.0,\"lon\":1.0,\"zone\":\"Etc/UTC\"},"
            "{\"name\":\"Abc-d\",\"region\":\"R5\",\"country\":\"EE\",\"lat\":5.0,\"lon\":5.0,\"zone\":\"Etc/UTC\"},"
            "{\"name\":\"Q\",\"region\":\"R6\",\"country\":\"FF\",\"lat\":6.0,\"lon\":6.0,\"zone\":\"Etc/UTC\"}]");
  EXPECT_EQ(search(" ABC "), search("abc"));
  EXPECT_EQ(search("abc-d"), search("abc d"));
  EXPECT_TRUE(search("abcd").starts_with("[{\"name\":\"Abcde\"")) << search("abcd");
  EXPECT_EQ(count_items(search("abcd")), 1);
  EXPECT_EQ(search("abcde"), search("abcd"));
  EXPECT_EQ(search("abcdef"), "[]");  // longer than every key
  EXPECT_EQ(count_items(search("abc ")), 5);  // trimmed to "abc"
  // Trimming comes before "-" turns into a space, so this space survives, unlike the one typed in
  // the query above.
  EXPECT_EQ(count_items(search("abc-")), 1);  // "abc ", the space kept: "abc d"
  EXPECT_EQ(search("R1"), "[]");  // regions and countries never match
  EXPECT_EQ(search("zz"), "[]");
}

TEST_F(FixtureSearch, ShortQueriesAnswerWithoutTheTable) {
  // Each of these leaves at most one character after normalising; the no-break and the ideographic
  // space are trimmed too.
  for (const char* q : {"", "a", "  a  ", "\u3000A\u00A0", "-"}) {
    EXPECT_EQ(search(q), "[]") << q;
  }
  EXPECT_EQ(loads_, 0);
  EXPECT_EQ(search("-a"), "[]");  // " a": two characters, searched
  EXPECT_EQ(loads_, 1);
  // The rule counts characters after lower-casing: "İ" becomes i and U+0307.
  EXPECT_EQ(search("\u0130"), "[]");
  EXPECT_EQ(loads_, 2);
}

TEST_F(FixtureSearch, NextPlaceMatchWalksOnceThroughTheList) {
  PlaceCursor cursor{cities_};
  std::vector<std::pair<std::string_view, int>> got;
  while (auto m = next_place_match(cursor, "abc")) got.emplace_back(m->city->name, m->score);
  // Scores come in table order here; putting exact matches first is the work of search_places.
  EXPECT_EQ(got, (std::vector<std::pair<std::string_view, int>>{
                     {"Abcde", 1}, {"Zed", 0}, {"ABC", 0}, {"Abc-d", 1}, {"Q", 1}}));
  EXPECT_EQ(cursor.next, cities_.size());

  // Every key begins with the empty text, also when the view has no data.
  PlaceCursor all{cities_};
  std::size_t count = 0;
  while (auto m = next_place_match(all, std::string_view())) count += m->score == 1 ? 1 : 0;
  // An empty query gives HeadFilter a zero mask, which lets all rows through. The score is 1, not
  // 0, because no fixture key is itself empty.
  EXPECT_EQ(count, cities_.size());
}

TEST(SearchKeysStore, KeysInOrderAndNoneWithTheSeparator) {
  SearchKeys keys;
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys.joined(), "");
  // Six keys, so two lie beyond the heads, with an empty key and one longer than a head among
  // them.
  for (std::string_view k : {"ab", "", "abcdefgh", "x", "abc", "z"}) ASSERT_TRUE(keys.push_back(k));
  EXPECT_FALSE(keys.push_back(std::string_view("a\0b", 3)));
  EXPECT_EQ(keys.list(), (std::vector<std::string_view>{"ab", "", "abcdefgh", "x", "abc", "z"}));
  EXPECT_EQ(keys.size(), 6u);
  // The length is given because the literal holds zero bytes: one leading separator, 15 bytes of
  // keys and six closing separators make 22.
  EXPECT_EQ(keys.joined(), std::string_view("\0ab\0\0abcdefgh\0x\0abc\0z\0", 22));
  SearchKeys copy = keys;
  EXPECT_EQ(copy.list(), keys.list());
  SearchKeys rebuilt;
  rebuilt.assign_joined(keys.joined());
  EXPECT_EQ(rebuilt.list(), keys.list());
  EXPECT_EQ(rebuilt.size(), keys.size());
  // A zero byte in a name or other name makes the row malformed.
  EXPECT_FALSE(parse_city_line(std::string_view("A\0\t\tR\tXX\t1\t2\tEtc/UTC\t0", 23)));
  EXPECT_FALSE(parse_city_line(std::string_view("A\tB\0\tR\tXX\t1\t2\tEtc/UTC\t0", 24)));
}

// The match of a city in its plain form: every key, one after the other.
int plain_score(const City& city, std::string_view query) {
  int score = 2;
  city.search_keys.for_each([&](std::string_view key) {
    if (key.starts_with(query)) score = std::min(score, key.size() == query.size() ? 0 : 1);
    // Never stops early and uses no heads, so it can serve as the yardstick for keys_score and
    // HeadFilter.
    return true;
  });
  return score;
}

// Checks both directions: a returned match must have the plain score, and a row passed over must
// score 2. The ASSERT macros return from this helper only, so the calling test goes on with its
// next query.
void expect_plain_matches(std::span<const City> cities, std::string_view query) {
  PlaceCursor cursor{cities};
  std::size_t expected = 0;
  while (auto m = next_place_match(cursor, query)) {
    // The match points into the span, so the difference is its row number.
    const std::size_t at = static_cast<std::size_t>(m->city - cities.data());
    for (; expected < at; ++expected) {
      ASSERT_EQ(plain_score(cities[expected], query), 2) << "missed row " << expected << " for \"" << query << "\"";
    }
    ASSERT_EQ(m->score, plain_score(*m->city, query)) << "row " << at << " for \"" << query << "\"";
    ASSERT_EQ(cursor.next, at + 1);
    ++expected;
  }
  // Rows after the last match must not match either.
  for (; expected < cities.size(); ++expected) {
    ASSERT_EQ(plain_score(cities[expected], query), 2) << "missed row " << expected << " for \"" << query << "\"";
  }
}

TEST_F(FixtureSearch, MatchesAgreeWithThePlainFormOnOddKeys) {
  // Keys of 255 bytes and more, more than four keys, keys shorter than a
  // word, an empty key and prefixes around the fourth byte.
  const std::string long_key(300, 'k');
  // The first row has exactly four keys, the most that HeadFilter decides by itself; the second
  // has eight and the third seven, two of them equal. The cities keep views into these strings, so
  // the array must live as long as they are used.
  const std::string rows[] = {
      "Kk\t" + long_key + "|" + long_key + "x|kkk\tR\tAA\t1\t1\tEtc/UTC\t9",
      "One\ta|b|c|d|e|onetwo|kkkk\tR\tAA\t1\t1\tEtc/UTC\t8",
      "Пять\tп|пя|пят|пятый|Пятёрка|пять\tR\tAA\t1\t1\tEtc/UTC\t7",
      "A\t \tR\tAA\t1\t1\tEtc/UTC\t6",
  };
  for (const std::string& r : rows) cities_.push_back(*parse_city_line(r));
  // These go to next_place_match without normalising. "abcdx" shares its first four bytes with
  // "abcde", so the filter passes it and the full comparison must reject it. "пятё" keeps its "ё"
  // while the keys have "е", and "\xD0" is half a letter, which matches byte by byte.
  std::vector<std::string> queries{"a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdx", "e", "onetwo", "onetw",
                                   "onetwox", "kkkk", "kkk", "kkkkk", "к", "п", "пя", "пят", "пятё", "пяте",
                                   "пятерка", "пятерки", "пять", "one", "on", "o", " ", "z", "q", "qz", "\xD0"};
  for (std::size_t n : {4u, 5u, 254u, 255u, 256u, 299u, 300u, 301u}) queries.push_back(long_key.substr(0, std::min<std::size_t>(n, 300)) + (n > 300 ? "x" : ""));
  queries.push_back(long_key + "x");
  for (const std::string& q : queries) expect_plain_matches(cities_, q);
  // A query with the separator in it matches nothing.
  PlaceCursor cursor{cities_};
  // The head of the key "a" is padded with zero bytes and so looks like this query; the full
  // comparison rejects it, as the key has one byte only.
  EXPECT_FALSE(next_place_match(cursor, std::string_view("a\0", 2)));
  EXPECT_EQ(cursor.next, cities_.size());
}

// ---- search rules on the built-in table -------------------------------------

TEST(SearchPlaces, MatchesAgreeWithThePlainFormOnTheBuiltInTable) {
  const std::vector<City>& cities = city_table_once();
  std::vector<std::string> queries{"мо", "мос", "санкт петербург", "sa", "san", "sao paulo", "nova", "ка", "е", "й",
                                   "i\u0307s", "x", "ab", "a", "東京", "ς", "'", "mc", "st.", " "};
  // Keys beyond the fourth, and keys just longer than a word.
  for (std::size_t i = 0; i < cities.size(); i += 389) {
    const auto keys = cities[i].search_keys.list();
    const std::string_view key = keys.back();
    // Five bytes are one more than a head holds, so the filter can't settle the match alone. The
    // cut may fall inside a letter, which byte-wise matching allows.
    queries.emplace_back(key.substr(0, std::min<std::size_t>(key.size(), 5)));
    if (keys.size() > 4) queries.emplace_back(keys[4]);
  }
  // unique removes only neighbouring duplicates, hence the sort.
  std::sort(queries.begin(), queries.end());
  queries.erase(std::unique(queries.begin(), queries.end()), queries.end());
  queries.resize(std::min<std::size_t>(queries.size(), 60));
  for (const std::string& q : queries) expect_plain_matches(cities, q);
}

TEST(SearchPlaces, BuiltInTable) {
  const std::string moscow = search_places("москва");
  EXPECT_TRUE(moscow.starts_with(
      "[{\"name\":\"Москва\",\"region\":\"Москва\",\"country\":\"RU\",\"lat\":55.75204,\"lon\":37.61781,"
      "\"zone\":\"Europe/Moscow\"}"))
      << moscow;
  EXPECT_EQ(search_places("  МОСКВА "), moscow);

  // The keys hold "е" for "ё", but the answer shows the name as stored, so all three spellings
  // give the same bytes.
  const std::string orel = search_places("Орёл");
  EXPECT_TRUE(orel.starts_with("[{\"name\":\"Орёл\"")) << orel;
  EXPECT_EQ(search_places("орёл"), orel);
  EXPECT_EQ(search_places("орел"), orel);

  const std::string yoshkar = search_places("йошкар-ола");
  EXPECT_NE(yoshkar.find("\"name\":\"Йошкар-Ола\""), std::string::npos);
  EXPECT_EQ(search_places("йошкар ола"), yoshkar);

  EXPECT_NE(search_places("нью йорк").find("\"Нью-Йорк\""), std::string::npos);
  EXPECT_NE(search_places("нью-йорк").find("\"Нью-Йорк\""), std::string::npos);
  // Only white space at the ends is trimmed; the doubled space inside stays and matches no single
  // one.
  EXPECT_EQ(search_places("нью  йорк").find("\"Нью-Йорк\""), std::string::npos);

  // Found through the plain-ASCII other name; answered with the display name.
  EXPECT_TRUE(search_places("saint petersburg").starts_with("[{\"name\":\"Санкт-Петербург\"")) ;

  EXPECT_EQ(search_places("-м"), "[]");
  // Two bytes but one character: the minimum length counts characters.
  EXPECT_EQ(search_places("м"), "[]");

  // More than eight exact rows: eight exact matches, no prefix match.
  const std::string greenville = search_places("гринвилл");
  EXPECT_EQ(count_items(greenville), 8);
  EXPECT_EQ(count_items(search_places("мос")), 8);
  std::size_t from = 0;
  for (int i = 0; i < 8; ++i) {
    from = greenville.find("{\"name\":\"Гринвилл\"", from);
    ASSERT_NE(from, std::string::npos);
    // Steps past this hit, so that eight separate places are needed.
    ++from;
  }

  EXPECT_TRUE(search_places("гонконг").starts_with(
      "[{\"name\":\"Гонконг\",\"region\":\"\",\"country\":\"HK\",\"lat\":22.27832,\"lon\":114.17469,"
      "\"zone\":\"Asia/Hong_Kong\"}"));
  EXPECT_EQ(search_places("no such place anywhere"), "[]");
}

// Answers recorded with the first, plainly written search for a few hundred
// real queries (prefixes of one to six letters, whole names, other names,
// case and spacing variants): any change of rows, order or bytes shows here.
TEST(SearchPlaces, RecordedAnswersStayTheSame) {
  std::ifstream in(std::string(TELLAVOR_SOURCE_DIR) + "/src/places/testdata/search_answers.tsv",
                   std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<City>& cities = city_table_once();
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    // Comment lines are not counted in `checked`.
    if (line.starts_with('#')) continue;
    const auto f = split(line, '\t');
    ASSERT_EQ(f.size(), 3u) << line;
    const std::string answer = search_places(f[0]);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The bytes are taken as unsigned char, since a signed one above 0x7F would be sign-extended
    // and change the hash. The product wraps modulo 2^64.
    for (unsigned char c : answer) hash = (hash ^ c) * 0x100000001b3ull;
    // The answer the recorded rows make, written as the search writes it.
    platform::json::Writer w;
    w.begin_array();
    std::string names;
    // Splitting an empty field would give one empty piece, which from_chars leaves at i = 0, and
    // row 0 would wrongly be expected.
    if (!f[1].empty()) {
      for (std::string_view row : split(f[1], ',')) {
        std::size_t i = 0;
        std::from_chars(row.data(), row.data() + row.size(), i);
        ASSERT_LT(i, cities.size());
        const City& c = cities[i];
        // The keys must stand in the order write_place_result uses, because the texts are compared
        // byte by byte.
        w.begin_object().key("name").string(c.name).key("region").string(c.region);
        w.key("country").string(c.country).key("lat").number(c.lat).key("lon").number(c.lon);
        w.key("zone").string(c.zone).end_object();
        names += std::string(c.name) + "; ";
      }
    }
    w.end_array();
    EXPECT_EQ(answer, w.text()) << "query \"" << f[0] << "\", recorded: " << names;
    // Sixteen hex digits, padded with leading zeros, and the closing zero byte.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // The comparison above writes both texts with the same Writer, so a change in the Writer would
    // pass there; the recorded hash catches it.
    EXPECT_EQ(hex, f[2]) << "query \"" << f[0] << "\": " << answer;
    ++checked;
  }
  // Without this count a file cut short would pass.
  EXPECT_EQ(checked, 473);
}

}  // namespace
}  // namespace tellavor::app
