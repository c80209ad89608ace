// The search_places query, raw or inside the command's JSON arguments: any
// text is answered with a JSON array of at most eight places of the
// documented shape (names, zone, coordinates in range).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/json_shape.hpp"
#include "src/args.hpp"
#include "src/places/places.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tellavor;
  using fuzz::check;
  using fuzz::is;
  using fuzz::member;
  using fuzz::Value;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte chooses: the query itself, or the command's JSON arguments.
  std::string query;
  if (size > 0 && data[0] == '{') {
    auto read = app::read_string_argument(text, "query", "search_places");
    if (!read) {
      check(!read.error().empty() && fuzz::valid_utf8(read.error()), "argument error text", read.error());
      return 0;
    }
    query = std::move(*read);
  } else {
    query.assign(text);
  }
  const std::string answer = app::search_places(query);
  auto parsed = platform::json::parse_value(answer);
  check(parsed.has_value(), "the answer is JSON", answer);
  check(parsed->kind == Value::Kind::Array && parsed->items.size() <= 8, "an array of at most 8", answer);
  for (const Value& p : parsed->items) {
    check(fuzz::has_keys(p, {"name", "region", "country", "lat", "lon", "zone"}), "a place's keys", answer);
    check(is(member(p, "name"), Value::Kind::String) && is(member(p, "zone"), Value::Kind::String), "texts", answer);
    const double lat = fuzz::number(member(p, "lat")), lon = fuzz::number(member(p, "lon"));
    check(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180, "coordinates", answer);
  }
  return 0;
}
