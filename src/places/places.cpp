// City table parsing and place search. The parsed rows keep views into the
// built-in text; only the normalised search keys are new strings. Where the
// compiler offers SSE2, the table text is scanned 16 bytes at a time and a
// city's first four keys are tested in one step; the plain forms give the
// same results.
#include "src/places/places.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/json/writer.hpp"
#include "src/places/embedded_city_table.hpp"
#include "src/places/unicode_text.hpp"

namespace tellavor::app {
namespace {

constexpr std::size_t kMaxResults = 8;
constexpr std::size_t kMinQueryCharacters = 2;

// A decimal number as the table writes it: optional "-", digits, optionally
// "." and digits. Nothing else is accepted.
std::optional<double> parse_coordinate(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  p += negative ? 1 : 0;
  const char* const digits = p;
  const char* dot = nullptr;
  std::uint64_t mantissa = 0;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;  // wraps only past 19 digits, read below by from_chars
    } else if (*p == '.' && dot == nullptr) {
      dot = p;
    } else {
      return std::nullopt;
    }
  }
  const auto integer_digits = (dot ? dot : end) - digits;
  const auto fraction_digits = dot ? end - dot - 1 : 0;
  if (integer_digits == 0 || (dot && fraction_digits == 0)) return std::nullopt;
  // With at most 15 digits both m and 10^k are exact doubles, and m / 10^k
  // is one correctly rounded division: the value a full decimal parse gives.
  if (integer_digits + fraction_digits <= 15) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(mantissa) / kPowers[fraction_digits];
    return negative ? -v : v;
  }
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// One PlaceResult: the city's fields as stored, keys in this order.
void write_place_result(platform::json::Writer& w, const City& c) {
  w.begin_object()
      .key("name").string(c.name)
      .key("region").string(c.region)
      .key("country").string(c.country)
      .key("lat").number(c.lat)
      .key("lon").number(c.lon)
      .key("zone").string(c.zone)
      .end_object();
}

}  // namespace

[[gnu::used]] extern const char CITY_DATA_ATTRIBUTION[] =
    "Contains GeoNames data (geonames.org), CC BY 4.0, modified: selection, Russian names, "
    "reformatting.\n"
    "Region names in part from iso3166-2-db, under the MIT License:\n"
    "Copyright (c) 2016 esosedi\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this "
    "software and associated documentation files (the \"Software\"), to deal in the Software "
    "without restriction, including without limitation the rights to use, copy, modify, merge, "
    "publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons "
    "to whom the Software is furnished to do so, subject to the following conditions:\n"
    "The above copyright notice and this permission notice shall be included in all copies or "
    "substantial portions of the Software.\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
    "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR "
    "PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE "
    "FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR "
    "OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER "
    "DEALINGS IN THE SOFTWARE.\n";

std::string_view city_table() { return embedded_city_table(); }

bool SearchKeys::push_back(std::string_view key) {
  if (key.find(kSeparator) != std::string_view::npos) return false;
  std::string joined(empty() ? std::string_view(&kSeparator, 1) : this->joined());
  joined.append(key);
  joined.push_back(kSeparator);
  if (joined.size() > UINT32_MAX) return false;
  assign_joined(joined);
  return true;
}

void SearchKeys::assign_joined(std::string_view joined) {
  std::vector<std::uint32_t> ends;
  for (std::size_t at = 1; at < joined.size(); ++at) {
    at = joined.find(kSeparator, at);
    if (at == std::string_view::npos) break;
    ends.push_back(static_cast<std::uint32_t>(at));
  }
  assign_joined(joined, ends);
}

void SearchKeys::assign_joined(std::string_view joined, std::span<const std::uint32_t> key_ends) {
  std::fill(std::begin(heads_), std::end(heads_), 0u);
  std::fill(std::begin(head_lengths_), std::end(head_lengths_), std::uint8_t{0});
  count_ = static_cast<std::uint32_t>(key_ends.size());
  if (joined.empty()) {
    block_.reset();
    return;
  }
  const auto length = static_cast<std::uint32_t>(joined.size());
  block_ = std::make_unique_for_overwrite<char[]>(sizeof length + joined.size());
  std::memcpy(block_.get(), &length, sizeof length);
  std::memcpy(block_.get() + sizeof length, joined.data(), joined.size());
  std::size_t key = 1;
  for (std::size_t i = 0; i < kHeads && i < key_ends.size(); ++i) {
    const std::size_t size = key_ends[i] - key;
    unsigned char head[kHeadBytes] = {0, 0, 0, 0};
    std::memcpy(head, joined.data() + key, std::min(size, kHeadBytes));
    std::memcpy(&heads_[i], head, kHeadBytes);
    head_lengths_[i] = static_cast<std::uint8_t>(std::min<std::size_t>(size, kLongKey));
    key = key_ends[i] + 1;
  }
}

std::vector<std::string_view> SearchKeys::list() const {
  std::vector<std::string_view> out;
  for_each([&](std::string_view k) { return out.push_back(k), true; });
  return out;
}

namespace {

// ASCII lowered, "-" made a space.
constexpr auto kAsciiNormal = [] {
  std::array<unsigned char, 0x80> t{};
  for (std::size_t b = 0; b < t.size(); ++b) {
    t[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b == '-' ? ' ' : b);
  }
  return t;
}();

// The characters D0 80 .. D1 BF (U+0400..U+047F) normalised: the two bytes
// of the result (first in the low byte), 0 for U+0460..U+047F, which are
// left to the Unicode tables. Capitals U+0400..U+042F have the lower case
// U+0450..U+045F and U+0430..U+044F; "Ё" and "ё" become "е".
constexpr auto kCyrillicNormal = [] {
  std::array<std::uint16_t, 0x80> t{};
  const auto pair = [](unsigned first, unsigned second) { return static_cast<std::uint16_t>(first | (second << 8)); };
  for (unsigned c = 0x80; c < 0xC0; ++c) {
    const unsigned cp = 0x400 + (c - 0x80);  // lead D0
    const unsigned lower = cp < 0x410 ? cp + 0x50 : cp < 0x430 ? cp + 0x20 : cp;
    t[c - 0x80] = pair(0xC0 | (lower >> 6), 0x80 | (lower & 0x3F));
    t[0x40 + c - 0x80] = c < 0xA0 ? pair(0xD1, c) : 0;  // lead D1: U+0440..U+045F are lower case
  }
  t[0x01] = pair(0xD0, 0xB5);         // Ё
  t[0x40 + 0x11] = pair(0xD0, 0xB5);  // ё
  return t;
}();

}  // namespace

void append_normalized(std::string& out, std::string_view text) {
  // Texts that begin and end with a printable ASCII or a Cyrillic letter
  // (all table keys but a few) have no White_Space to trim.
  const auto plain = [](unsigned char b) { return b > ' ' && b < 0x7F; };
  const auto cyrillic_lead = [](unsigned char b) { return b == 0xD0 || b == 0xD1; };
  const std::size_t n = text.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  if (n == 0 || !(plain(s[0]) || cyrillic_lead(s[0])) ||
      !(plain(s[n - 1]) || (n >= 2 && cyrillic_lead(s[n - 2]) && (s[n - 1] & 0xC0) == 0x80))) {
    text = trim_white_space(text);
  }
  // One pass: lower case, "ё" -> "е" and "-" -> " ". ASCII and U+0400..U+045F
  // are mapped by the tables above, every other character by the Unicode
  // tables. Neither "ё" nor "-" is the lower case of any other character, so
  // the two replacements can be made character by character.
  const std::size_t start = out.size();
  out.resize_and_overwrite(start + kMaxLowerBytesPerByte * text.size(), [&](char* buffer, std::size_t) {
    auto* o = reinterpret_cast<unsigned char*>(buffer + start);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
      const unsigned char b = p[i];
      if (b < 0x80) {
        *o++ = kAsciiNormal[b];
        ++i;
        continue;
      }
      if (cyrillic_lead(b) && i + 1 < size && (p[i + 1] & 0xC0) == 0x80) {
        const std::uint16_t pair = kCyrillicNormal[((b & 1u) << 6) | (p[i + 1] & 0x3Fu)];
        if (pair != 0) {
          o[0] = static_cast<unsigned char>(pair & 0xFF);
          o[1] = static_cast<unsigned char>(pair >> 8);
          o += 2, i += 2;
          continue;
        }
      }
      o = reinterpret_cast<unsigned char*>(write_lower_character(reinterpret_cast<char*>(o), text, i));
    }
    return static_cast<std::size_t>(reinterpret_cast<char*>(o) - buffer);
  });
}

std::string normalize_query(std::string_view text) {
  std::string out;
  append_normalized(out, text);
  return out;
}

bool next_search_key(SearchKeyCursor& cursor, std::string& key) {
  key.clear();
  if (!cursor.name_done) {
    cursor.name_done = true;
    append_normalized(key, cursor.name);
    return true;
  }
  while (cursor.position < cursor.other_names.size()) {
    const std::string_view rest = cursor.other_names.substr(cursor.position);
    const std::size_t bar = rest.find('|');
    const std::string_view piece = rest.substr(0, bar);
    cursor.position += bar == std::string_view::npos ? rest.size() : bar + 1;
    if (!piece.empty()) {
      append_normalized(key, piece);
      return true;
    }
  }
  return false;
}

namespace {

// Scratch space for a row's keys, reused from row to row.
struct KeyScratch {
  std::string joined;
  std::vector<std::uint32_t> ends;

  void add(std::string_view text) {
    append_normalized(joined, text);
    ends.push_back(static_cast<std::uint32_t>(joined.size()));
    joined.push_back(SearchKeys::kSeparator);
  }
};

// A row's first seven fields made into the parts of a City, handed to
// `take` (keys, name, region, country, zone, lat, lon); false
// when a coordinate is not a decimal number. The caller has made sure that
// the name and the other names hold no zero byte.
template <class Take>
bool make_city(const std::string_view (&fields)[7], KeyScratch& keys, Take&& take) {
  const auto lat = parse_coordinate(fields[4]);
  const auto lon = parse_coordinate(fields[5]);
  if (!lat || !lon) return false;
  // The keys in joined form, as next_search_key yields them.
  keys.joined.assign(1, SearchKeys::kSeparator);
  keys.ends.clear();
  keys.add(fields[0]);
  const std::string_view others = fields[1];
  for (std::size_t at = 0; at < others.size();) {
    std::size_t bar = others.find('|', at);
    if (bar == std::string_view::npos) bar = others.size();
    if (bar > at) keys.add(others.substr(at, bar - at));
    at = bar + 1;
  }
  SearchKeys search_keys;
  search_keys.assign_joined(keys.joined, keys.ends);
  take(std::move(search_keys), fields[0], fields[2], fields[3], fields[6], *lat, *lon);
  return true;
}

bool holds_zero(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace

std::optional<City> parse_city_line(std::string_view line) {
  std::string_view fields[7];
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < 7) {
    const std::size_t tab = line.find('\t', start);
    fields[count++] = line.substr(start, tab == std::string_view::npos ? line.size() - start : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count < 7 || holds_zero(fields[0]) || holds_zero(fields[1])) return std::nullopt;
  KeyScratch keys;
  std::optional<City> city;
  make_city(fields, keys, [&](auto&&... parts) { city.emplace(City{std::move(parts)...}); });
  return city;
}

std::vector<City> load_city_table() {
  // One pass over the text finds every TAB, LF and zero byte, 16 bytes at a
  // time; a line is cut into fields from the TABs seen since its start. A
  // line with a zero byte or fewer than seven fields goes through
  // parse_city_line, which refuses it.
  std::vector<City> cities;
  const std::string_view text = city_table();
  KeyScratch keys;
  std::size_t line_start = 0;
  std::size_t tabs[8];  // the first seven TABs of the line; [7] takes the rest
  std::size_t tab_count = 0;
  bool zero = false;

  const auto end_line = [&](std::size_t end) {
    if (end > line_start && text[end - 1] == '\r') --end;
    // Rows are checked by the table's tests; a malformed one is left out
    // rather than stopping the program.
    if (zero || tab_count < 6) {
      if (auto city = parse_city_line(text.substr(line_start, end - line_start))) cities.push_back(std::move(*city));
    } else {
      const char* const t = text.data();
      const std::size_t zone_end = tab_count > 6 ? tabs[6] : end;
      const std::string_view fields[7] = {
          {t + line_start, tabs[0] - line_start},   {t + tabs[0] + 1, tabs[1] - tabs[0] - 1},
          {t + tabs[1] + 1, tabs[2] - tabs[1] - 1}, {t + tabs[2] + 1, tabs[3] - tabs[2] - 1},
          {t + tabs[3] + 1, tabs[4] - tabs[3] - 1}, {t + tabs[4] + 1, tabs[5] - tabs[4] - 1},
          {t + tabs[5] + 1, zone_end - tabs[5] - 1}};
      make_city(fields, keys, [&](auto&&... parts) { cities.emplace_back(std::move(parts)...); });
    }
  };
  // Records the TABs of `mask` (bit k: a TAB at base + k) for the line.
  const auto add_tabs = [&](unsigned mask, std::size_t base) {
    for (; mask != 0; mask &= mask - 1) {
      tabs[std::min<std::size_t>(tab_count, 7)] = base + static_cast<std::size_t>(std::countr_zero(mask));
      ++tab_count;
    }
  };
  // Bit k of `tab_mask` / `stop_mask`: a TAB / an LF or zero byte at base + k.
  const auto take_block = [&](unsigned tab_mask, unsigned stop_mask, std::size_t base) {
    for (; stop_mask != 0; stop_mask &= stop_mask - 1) {
      const unsigned below = (stop_mask & (0u - stop_mask)) - 1;
      add_tabs(tab_mask & below, base);
      tab_mask &= ~below;
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(stop_mask));
      if (text[at] == '\n') {
        end_line(at);
        line_start = at + 1;
        tab_count = 0;
        zero = false;
      } else {
        zero = true;
      }
    }
    add_tabs(tab_mask, base);
  };

  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const auto tab_mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
    const auto stop_mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul))));
    take_block(tab_mask, stop_mask, at);
  }
#endif
  for (; at < text.size(); ++at) {
    const char c = text[at];
    take_block(c == '\t' ? 1u : 0u, c == '\n' || c == '\0' ? 1u : 0u, at);
  }
  if (line_start < text.size()) end_line(text.size());
  return cities;
}

const std::vector<City>& city_table_once() {
  static const std::vector<City> cities = load_city_table();
  return cities;
}

namespace {

// A key's score for a query: 0 when it equals the query, 1 when it only
// begins with it, 2 when it does not.
int key_score(std::string_view key, std::string_view query) {
  if (!key.starts_with(query)) return 2;
  return key.size() == query.size() ? 0 : 1;
}

// A city's score: the best of its keys from key `first` on.
int keys_score(const SearchKeys& keys, std::string_view query, std::size_t first) {
  int score = 2;
  keys.for_each([&](std::string_view key) {
    score = std::min(score, key_score(key, query));
    return score != 0;
  }, first);
  return score;
}

// Tests the first bytes of a city's first keys at once: every key's head
// under the query's mask against the query's head. Only keys that pass,
// and the keys beyond the first kHeads, are compared in full. The query is
// not empty and holds no zero byte, so a missing key (head zero) or a key
// shorter than the head's part of the query never passes.
class HeadMatcher {
 public:
  explicit HeadMatcher(std::string_view query) : query_(query) {
    const std::size_t bytes = std::min(query.size(), SearchKeys::kHeadBytes);
    unsigned char head[SearchKeys::kHeadBytes] = {0, 0, 0, 0};
    unsigned char mask[SearchKeys::kHeadBytes] = {0, 0, 0, 0};
    std::memcpy(head, query.data(), bytes);
    std::memset(mask, 0xFF, bytes);
    std::memcpy(&head_, head, sizeof head_);
    std::memcpy(&mask_, mask, sizeof mask_);
#if defined(__SSE2__)
    head4_ = _mm_set1_epi32(static_cast<int>(head_));
    mask4_ = _mm_set1_epi32(static_cast<int>(mask_));
#endif
  }

  int score(const SearchKeys& keys) const {
    const unsigned passed = passing_heads(keys.heads());
    if (passed == 0 && keys.size() <= SearchKeys::kHeads) return 2;  // the usual case
    return score_passed(keys, passed);
  }

 private:
  // The score from the keys whose heads passed (bits of `passed`) and the
  // keys beyond the first kHeads.
  int score_passed(const SearchKeys& keys, unsigned passed) const {
    const std::size_t n = query_.size();
    const std::uint8_t* lengths = keys.head_lengths();
    const std::size_t with_heads = std::min(keys.size(), SearchKeys::kHeads);
    int score = 2;
    if (n <= SearchKeys::kHeadBytes) {
      // The head holds the whole query: a key that passed begins with it.
      for (std::size_t i = 0; i < with_heads; ++i) {
        if (passed & (1u << i)) score = std::min(score, lengths[i] == n ? 0 : 1);
      }
    } else if (passed != 0) {
      // Key i begins behind the separator that ends key i - 1.
      const std::string_view joined = keys.joined();
      std::size_t start = 1;
      for (std::size_t i = 0; i < with_heads && (passed >> i) != 0; ++i) {
        if (lengths[i] == SearchKeys::kLongKey) {
          // Too long for its head length: from here on, the plain way.
          keys.for_each([&, k = i](std::string_view key) mutable {
            if (k < with_heads && (passed & (1u << k))) score = std::min(score, key_score(key, query_));
            ++k;
            return score != 0;
          }, i);
          break;
        }
        if ((passed & (1u << i)) && lengths[i] >= n &&
            std::memcmp(joined.data() + start + SearchKeys::kHeadBytes, query_.data() + SearchKeys::kHeadBytes,
                        n - SearchKeys::kHeadBytes) == 0) {
          score = std::min(score, lengths[i] == n ? 0 : 1);
        }
        start += lengths[i] + 1u;
      }
    }
    if (score != 0 && keys.size() > SearchKeys::kHeads) {
      score = std::min(score, keys_score(keys, query_, SearchKeys::kHeads));
    }
    return score;
  }

  // Bit i: key i's head agrees with the query's.
  unsigned passing_heads(const std::uint32_t* heads) const {
#if defined(__SSE2__)
    const __m128i h = _mm_load_si128(reinterpret_cast<const __m128i*>(heads));
    return static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(h, mask4_), head4_))));
#else
    unsigned passed = 0;
    for (std::size_t i = 0; i < SearchKeys::kHeads; ++i) passed |= ((heads[i] & mask_) == head_ ? 1u : 0u) << i;
    return passed;
#endif
  }

  std::string_view query_;
  std::uint32_t head_ = 0;
  std::uint32_t mask_ = 0;
#if defined(__SSE2__)
  __m128i head4_;
  __m128i mask4_;
#endif
};

}  // namespace

std::optional<PlaceMatch> next_place_match(PlaceCursor& cursor, std::string_view query) {
  const std::span<const City> cities = cursor.cities;
  std::size_t next = cursor.next;
  std::optional<PlaceMatch> found;
  if (query.empty()) {
    // Every key begins with the empty text.
    for (; next < cities.size() && !found; ++next) {
      const int score = keys_score(cities[next].search_keys, query, 0);
      if (score < 2) found = PlaceMatch{&cities[next], score};
    }
  } else if (std::find(query.begin(), query.end(), SearchKeys::kSeparator) == query.end()) {
    // (No key holds the separator, so no key begins with a query that does.)
    const HeadMatcher matcher(query);
    for (; next < cities.size(); ++next) {
      const int score = matcher.score(cities[next].search_keys);
      if (score < 2) {
        found = PlaceMatch{&cities[next], score};
        ++next;
        break;
      }
    }
  }
  cursor.next = found ? next : cities.size();
  return found;
}

std::string search_places(std::string_view query,
                          const std::function<const std::vector<City>&()>& table) {
  const std::string normalized = normalize_query(query);
  if (count_scalar_values(normalized) < kMinQueryCharacters) return "[]";

  PlaceCursor cursor{table()};
  std::vector<PlaceMatch> matches;
  while (auto m = next_place_match(cursor, normalized)) matches.push_back(*m);
  // A stable sort by score; with the two scores 0 and 1 that is a stable
  // partition, which takes one pass.
  std::stable_partition(matches.begin(), matches.end(), [](const PlaceMatch& m) { return m.score == 0; });

  platform::json::Writer w;
  w.begin_array();
  for (std::size_t i = 0; i < matches.size() && i < kMaxResults; ++i) write_place_result(w, *matches[i].city);
  w.end_array();
  return w.take();
}

std::string search_places(std::string_view query) { return search_places(query, city_table_once); }

}  // namespace tellavor::app
