// City table parsing and place search. The parsed rows keep views into the
// built-in text; only the normalised search keys are new strings.
#include "src/places/places.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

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
  const bool negative = !text.empty() && text[0] == '-';
  std::size_t i = negative ? 1 : 0;
  std::uint64_t mantissa = 0;
  int integer_digits = 0;
  int fraction_digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++integer_digits) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (integer_digits == 0) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != '.') return std::nullopt;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction_digits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (fraction_digits == 0 || i != text.size()) return std::nullopt;
  }
  // With at most 15 digits both m and 10^k are exact doubles, and m / 10^k
  // is one correctly rounded division: the value a full decimal parse gives.
  if (integer_digits + fraction_digits <= 15) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(mantissa) / kPowers[fraction_digits];
    return negative ? -v : v;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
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
  if (key.size() > kMaxKeyBytes) return false;
  if (!data_.empty()) data_.resize(data_.size() - kPadding);
  if (key.size() < 0x80) {
    data_.push_back(static_cast<char>(key.size()));
  } else {
    data_.push_back(static_cast<char>(0x80 | (key.size() >> 8)));
    data_.push_back(static_cast<char>(key.size() & 0xFF));
  }
  data_.append(key);
  data_.append(kPadding, '\0');
  return true;
}

std::size_t SearchKeys::size() const {
  std::size_t n = 0;
  for_each([&](std::string_view) { return ++n, true; });
  return n;
}

std::vector<std::string_view> SearchKeys::list() const {
  std::vector<std::string_view> out;
  for_each([&](std::string_view k) { return out.push_back(k), true; });
  return out;
}

void append_normalized(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  append_lower(out, trim_white_space(text));
  // "ё" (D1 91) -> "е" (D0 B5) and "-" -> " ": same lengths, done in place.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '-') {
      out[i] = ' ';
    } else if (out[i] == '\xD1' && i + 1 < out.size() && out[i + 1] == '\x91') {
      out[i] = '\xD0';
      out[i + 1] = '\xB5';
      ++i;
    }
  }
}

std::string normalize_query(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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
  if (count < 7) return std::nullopt;
  const auto lat = parse_coordinate(fields[4]);
  const auto lon = parse_coordinate(fields[5]);
  if (!lat || !lon) return std::nullopt;

  City city;
  city.name = fields[0];
  city.region = fields[2];
  city.country = fields[3];
  city.zone = fields[6];
  city.lat = *lat;
  city.lon = *lon;
  SearchKeyCursor cursor{fields[0], fields[1]};
  std::string key;
  while (next_search_key(cursor, key)) {
    if (!city.search_keys.push_back(key)) return std::nullopt;
  }
  return city;
}

std::vector<City> load_city_table() {
  std::vector<City> cities;
  const std::string_view text = city_table();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? text.size() - pos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Rows are checked by the table's tests; a malformed one is left out
    // rather than stopping the program.
    if (auto city = parse_city_line(line)) cities.push_back(std::move(*city));
  }
  return cities;
}

const std::vector<City>& city_table_once() {
  static const std::vector<City> cities = load_city_table();
  return cities;
}

std::optional<PlaceMatch> next_place_match(PlaceCursor& cursor, std::string_view query) {
  // The first (up to) four bytes of the query as a word and its mask: one
  // comparison rejects nearly every key, also among Cyrillic keys, which
  // all begin with D0 or D1.
  if (query.data() == nullptr) query = std::string_view("", 0);  // memcpy/memcmp need a pointer
  const std::size_t n = query.size();
  const std::size_t head_bytes = n < 4 ? n : 4;
  unsigned char head_text[4] = {0, 0, 0, 0};
  unsigned char mask_text[4] = {0, 0, 0, 0};
  std::memcpy(head_text, query.data(), head_bytes);
  std::memset(mask_text, 0xFF, head_bytes);
  std::uint32_t query_head = 0;
  std::uint32_t mask = 0;
  std::memcpy(&query_head, head_text, 4);
  std::memcpy(&mask, mask_text, 4);

  while (cursor.next < cursor.cities.size()) {
    const City& city = cursor.cities[cursor.next++];
    int score = 2;  // 2: no match
    city.search_keys.for_each_head([&](std::uint32_t head, const unsigned char* key, std::size_t length) {
      if ((head & mask) != query_head || length < n ||
          std::memcmp(key + head_bytes, query.data() + head_bytes, n - head_bytes) != 0) {
        return true;
      }
      score = length == n ? 0 : 1;
      return score != 0;
    });
    if (score < 2) return PlaceMatch{&city, score};
  }
  return std::nullopt;
}

std::string search_places(std::string_view query,
                          const std::function<const std::vector<City>&()>& table) {
  const std::string normalized = normalize_query(query);
  if (count_scalar_values(normalized) < kMinQueryCharacters) return "[]";

  PlaceCursor cursor{table()};
  std::vector<PlaceMatch> matches;
  while (auto m = next_place_match(cursor, normalized)) matches.push_back(*m);
  std::stable_sort(matches.begin(), matches.end(),
                   [](const PlaceMatch& a, const PlaceMatch& b) { return a.score < b.score; });

  platform::json::Writer w;
  w.begin_array();
  for (std::size_t i = 0; i < matches.size() && i < kMaxResults; ++i) write_place_result(w, *matches[i].city);
  w.end_array();
  return w.take();
}

std::string search_places(std::string_view query) { return search_places(query, city_table_once); }

}  // namespace tellavor::app
