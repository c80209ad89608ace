// City table parsing and place search. The parsed rows keep views into the
// built-in text; only the normalised search keys are new strings. Each search
// is one plain pass over every row's keys.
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

constexpr std::size_t MAX_RESULTS = 8;
constexpr std::size_t MIN_QUERY_CHARACTERS = 2;

// A decimal number as the table writes it: optional "-", digits, optionally
// "." and digits. Nothing else is accepted (from_chars alone would take
// "1." and ".5").
std::optional<double> parse_coordinate(std::string_view text) {
  const auto all_digits = [&](std::size_t from, std::size_t to) {
    return to > from && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                     text.begin() + static_cast<std::ptrdiff_t>(to),
                                     [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const std::size_t dot = text.find('.');
  if (!all_digits(sign, dot == std::string_view::npos ? text.size() : dot) ||
      (dot != std::string_view::npos && !all_digits(dot + 1, text.size()))) {
    return std::nullopt;
  }
  double value = 0.0;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (ec != std::errc() || stop != end) return std::nullopt;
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
  if (key.find(SEPARATOR) != std::string_view::npos) return false;
  std::string joined(empty() ? std::string_view(&SEPARATOR, 1) : this->joined());
  joined.append(key);
  joined.push_back(SEPARATOR);
  if (joined.size() > UINT32_MAX) return false;
  assign_joined(joined);
  return true;
}

void SearchKeys::assign_joined(std::string_view joined) {
  std::fill(std::begin(heads_), std::end(heads_), 0u);
  count_ = 0;
  if (joined.empty()) {
    block_.reset();
    return;
  }
  const auto length = static_cast<std::uint32_t>(joined.size());
  block_ = std::make_unique_for_overwrite<char[]>(sizeof length + joined.size());
  std::memcpy(block_.get(), &length, sizeof length);
  std::memcpy(block_.get() + sizeof length, joined.data(), joined.size());
  for_each([&](std::string_view key) {
    if (count_ < HEADS) {
      unsigned char head[HEAD_BYTES] = {0, 0, 0, 0};
      std::memcpy(head, key.data(), std::min(key.size(), HEAD_BYTES));
      std::memcpy(&heads_[count_], head, HEAD_BYTES);
    }
    ++count_;
    return true;
  });
}

std::vector<std::string_view> SearchKeys::list() const {
  std::vector<std::string_view> out;
  for_each([&](std::string_view k) { return out.push_back(k), true; });
  return out;
}

void append_normalized(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  append_lower(out, trim_white_space(text));
  // "ё" and "-" are the lower case of no other character, so both can be
  // replaced after lowering; each keeps its length.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '-') {
      out[i] = ' ';
    } else if (out[i] == '\xD1' && i + 1 < out.size() && out[i + 1] == '\x91') {
      out[i] = '\xD0';
      out[++i] = '\xB5';
    }
  }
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
  const auto holds_zero = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };
  if (count < 7 || holds_zero(fields[0]) || holds_zero(fields[1])) return std::nullopt;
  const auto lat = parse_coordinate(fields[4]);
  const auto lon = parse_coordinate(fields[5]);
  if (!lat || !lon) return std::nullopt;

  std::string joined(1, SearchKeys::SEPARATOR);
  SearchKeyCursor cursor{fields[0], fields[1]};
  std::string key;
  while (next_search_key(cursor, key)) {
    joined += key;
    joined += SearchKeys::SEPARATOR;
  }
  SearchKeys keys;
  keys.assign_joined(joined);
  return City{std::move(keys), fields[0], fields[2], fields[3], fields[6], *lat, *lon};
}

std::vector<City> load_city_table() {
  std::vector<City> cities;
  const std::string_view text = city_table();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Rows are checked by the table's tests; a malformed one is left out
    // rather than stopping the program.
    if (auto city = parse_city_line(line)) cities.push_back(std::move(*city));
    start = end + 1;
  }
  return cities;
}

const std::vector<City>& city_table_once() {
  static const std::vector<City> cities = load_city_table();
  return cities;
}

namespace {

// A city's score for a query: 0 when one of its keys equals the query, 1
// when one only begins with it, 2 when none does.
int keys_score(const SearchKeys& keys, std::string_view query) {
  int score = 2;
  keys.for_each([&](std::string_view key) {
    if (key.starts_with(query)) score = std::min(score, key.size() == query.size() ? 0 : 1);
    return score != 0;
  });
  return score;
}

// Rules out, from the heads alone, a city none of whose keys can begin with
// the query; it never rules out one that matches (a key that begins with the
// query has the query's first bytes in its head). Most rows are passed over
// without reading their key buffers: a search takes about 0.15 ms with the
// filter and 1.2 ms without it.
class HeadFilter {
 public:
  explicit HeadFilter(std::string_view query) {
    unsigned char head[SearchKeys::HEAD_BYTES] = {0, 0, 0, 0};
    unsigned char mask[SearchKeys::HEAD_BYTES] = {0, 0, 0, 0};
    const std::size_t bytes = std::min(query.size(), SearchKeys::HEAD_BYTES);
    if (bytes != 0) std::memcpy(head, query.data(), bytes);  // an empty view may carry no data
    std::memset(mask, 0xFF, bytes);
    std::memcpy(&head_, head, sizeof head_);
    std::memcpy(&mask_, mask, sizeof mask_);
  }

  bool may_match(const SearchKeys& keys) const {
    if (keys.size() > SearchKeys::HEADS) return true;
    const std::uint32_t* heads = keys.heads();
    return (heads[0] & mask_) == head_ || (heads[1] & mask_) == head_ || (heads[2] & mask_) == head_ ||
           (heads[3] & mask_) == head_;
  }

 private:
  std::uint32_t head_ = 0;
  std::uint32_t mask_ = 0;
};

}  // namespace

std::optional<PlaceMatch> next_place_match(PlaceCursor& cursor, std::string_view query) {
  const HeadFilter filter(query);
  for (; cursor.next < cursor.cities.size(); ++cursor.next) {
    const City& city = cursor.cities[cursor.next];
    if (!filter.may_match(city.search_keys)) continue;
    const int score = keys_score(city.search_keys, query);
    if (score < 2) {
      ++cursor.next;
      return PlaceMatch{&city, score};
    }
  }
  return std::nullopt;
}

std::string search_places(std::string_view query,
                          const std::function<const std::vector<City>&()>& table) {
  const std::string normalized = normalize_query(query);
  if (count_scalar_values(normalized) < MIN_QUERY_CHARACTERS) return "[]";

  PlaceCursor cursor{table()};
  std::vector<PlaceMatch> matches;
  while (auto m = next_place_match(cursor, normalized)) matches.push_back(*m);
  // A stable sort by score; with the two scores 0 and 1 that is a stable
  // partition, which takes one pass.
  std::stable_partition(matches.begin(), matches.end(), [](const PlaceMatch& m) { return m.score == 0; });

  platform::json::Writer w;
  w.begin_array();
  for (std::size_t i = 0; i < matches.size() && i < MAX_RESULTS; ++i) write_place_result(w, *matches[i].city);
  w.end_array();
  return w.take();
}

std::string search_places(std::string_view query) { return search_places(query, city_table_once); }

}  // namespace tellavor::app
