// The built-in city table and the place search behind the page's city
// picker: 70,256 rows parsed once on the first real search, then a linear
// prefix match over every row's normalised search keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

// The normalised search keys of one city, in order, owned in one buffer
// in joined form: a separator byte, then each key followed by a separator
// (so "\0москва\0moscow\0"); keys never hold the separator. Beside it,
// the first four bytes of each of the first four keys, which let a search
// pass over most rows without reading the buffer.
class SearchKeys {
 public:
  static constexpr char SEPARATOR = '\0';
  static constexpr std::size_t HEADS = 4;
  static constexpr std::size_t HEAD_BYTES = 4;

  SearchKeys() = default;
  SearchKeys(const SearchKeys& other) { assign_joined(other.joined()); }
  SearchKeys& operator=(const SearchKeys& other) {
    if (this != &other) assign_joined(other.joined());
    return *this;
  }
  SearchKeys(SearchKeys&&) noexcept = default;
  SearchKeys& operator=(SearchKeys&&) noexcept = default;

  // Appends a key; false, and nothing appended, when it holds the separator
  // or would make the joined form longer than 4 GiB.
  bool push_back(std::string_view key);
  // Replaces the keys by `joined`, in joined form (or empty: no keys); the
  // caller makes sure that no key holds the separator.
  void assign_joined(std::string_view joined);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::vector<std::string_view> list() const;
  // The joined form (empty without keys).
  std::string_view joined() const {
    if (!block_) return {};
    std::uint32_t length;
    std::memcpy(&length, block_.get(), sizeof length);
    return {block_.get() + sizeof length, length};
  }
  // Key i < HEADS: its first HEAD_BYTES bytes as they lie in memory, zero
  // bytes after the end of a shorter key; zero for a key that is not there.
  const std::uint32_t* heads() const { return heads_; }

  // Calls f(key) for each key in order until f returns false.
  template <class F>
  void for_each(F&& f) const {
    const std::string_view all = joined();
    const char* p = all.data();
    const char* const end = p + all.size();
    while (!all.empty() && ++p < end) {
      const char* stop = static_cast<const char*>(std::memchr(p, SEPARATOR, static_cast<std::size_t>(end - p)));
      if (!f(std::string_view(p, static_cast<std::size_t>(stop - p)))) return;
      p = stop;
    }
  }

 private:
  std::uint32_t heads_[HEADS] = {};
  std::unique_ptr<char[]> block_;  // the joined form's length (4 bytes), then the joined form
  std::uint32_t count_ = 0;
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

// One row without its line end. nullopt when it has fewer than seven fields,
// a coordinate that is not a decimal number or a zero byte in the name or
// the other names (a defect of the build).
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
