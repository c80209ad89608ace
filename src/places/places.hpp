// The built-in city table and the place search behind the page's city
// picker: 70,256 rows parsed once on the first real search, then a linear
// prefix match over every row's normalised search keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tellavor::app {

// The table as built in: UTF-8, TAB-separated, CR LF after every row, eight
// fields (name, other names, region, country, latitude, longitude, zone,
// population), largest population first.
std::string_view city_table();

// The notices the table's licences ask for; built into the program.
extern const char CITY_DATA_ATTRIBUTION[];

// The normalised search keys of one city, in order, owned in one buffer:
// each key after its length (one byte below 0x80, else two), and four zero
// bytes after the last key so that the first word of any key can be read.
class SearchKeys {
 public:
  static constexpr std::size_t kMaxKeyBytes = 0x7FFF;
  static constexpr std::size_t kPadding = 4;

  // Keys longer than kMaxKeyBytes are not stored (no table row has one).
  bool push_back(std::string_view key);
  std::size_t size() const;
  bool empty() const { return data_.empty(); }
  std::vector<std::string_view> list() const;

  // Calls f(head, bytes, length) for each key until f returns false; head
  // holds the key's first four bytes as they lie in memory, which for a key
  // shorter than four bytes run on into the next length or the padding.
  template <class F>
  void for_each_head(F&& f) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data());
    const auto* end = p + data_.size() - (data_.empty() ? 0 : kPadding);
    while (p < end) {
      std::size_t length = *p++;
      if (length & 0x80) length = ((length & 0x7F) << 8) | *p++;
      std::uint32_t head;
      std::memcpy(&head, p, 4);
      if (!f(head, p, length)) return;
      p += length;
    }
  }

  // Calls f(key) for each key in order until f returns false.
  template <class F>
  void for_each(F&& f) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data());
    const auto* end = p + data_.size() - (data_.empty() ? 0 : kPadding);
    while (p < end) {
      std::size_t length = *p++;
      if (length & 0x80) length = ((length & 0x7F) << 8) | *p++;
      if (!f(std::string_view(reinterpret_cast<const char*>(p), length))) return;
      p += length;
    }
  }

 private:
  std::string data_;
};

struct City {
  SearchKeys search_keys;                // normalised name, then normalised other names
  std::string_view name;                 // fields as stored, views into city_table()
  std::string_view region;
  std::string_view country;
  std::string_view zone;
  double lat = 0.0;
  double lon = 0.0;
};

// White_Space trimmed at both ends, full Unicode lower case, "ё" -> "е",
// "-" -> " ". Used for queries and search keys alike.
std::string normalize_query(std::string_view text);
// The same, appended to `out`.
void append_normalized(std::string& out, std::string_view text);

// Yields a row's search keys in field order: the name, then each non-empty
// "|"-separated piece of the other names, each normalised.
struct SearchKeyCursor {
  std::string_view name;
  std::string_view other_names;
  std::size_t position = 0;
  bool name_done = false;
};
// Writes the next key into `key` (its storage is reused); false after the last.
bool next_search_key(SearchKeyCursor& cursor, std::string& key);

// One row without its line end. nullopt when it has fewer than seven fields
// or a coordinate that is not a decimal number (a defect of the build).
std::optional<City> parse_city_line(std::string_view line);

// Parses the whole built-in table, in table order.
std::vector<City> load_city_table();

// The parsed table, made once (thread-safe) on first use and kept.
const std::vector<City>& city_table_once();

struct PlaceMatch {
  const City* city = nullptr;
  int score = 1;  // 0: a key equals the query; 1: a key begins with it
};

struct PlaceCursor {
  std::span<const City> cities;
  std::size_t next = 0;
};

// The next city at or after the cursor with a key that begins with the
// normalised query (byte-wise); the cursor moves behind it. nullopt at the end.
std::optional<PlaceMatch> next_place_match(PlaceCursor& cursor, std::string_view normalized_query);

// The answer of the search_places command: a compact JSON array of at most
// eight places, exact matches first, table order within each group.
std::string search_places(std::string_view query);

// The same with the table supplied by `table`, which is called only when
// the query is long enough to be searched.
std::string search_places(std::string_view query,
                          const std::function<const std::vector<City>&()>& table);

}  // namespace tellavor::app
