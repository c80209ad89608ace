// The natal_chart command's arguments as the page sends them (the JSON text of
// {input: NatalInput}): every text ends in one error text or in an answer of
// the documented shape, never in a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/json_shape.hpp"
#include "src/engine.hpp"
#include "src/natal_chart.hpp"

namespace {

using tellavor::fuzz::check;
using tellavor::fuzz::is;
using tellavor::fuzz::member;
using tellavor::fuzz::text_or_null;
using tellavor::fuzz::Value;

// check() aborts on failure, so each line may rely on the ones before it; the whole answer is
// passed as the detail to print.
void check_answer(std::string_view answer) {
  auto parsed = tellavor::platform::json::parse_value(answer);
  check(parsed.has_value(), "the answer is JSON", answer);
  const Value& a = *parsed;
  // With these eight keys proved present, member(a, ...) cannot give null for them, which the
  // dereferences below need.
  check(tellavor::fuzz::has_keys(a, {"svg", "chart", "offset", "ambiguous", "secondOffset", "housesMissing",
                                     "oldStyle", "longitudeOffset"}),
        "the answer's keys", answer);
  check(is(member(a, "svg"), Value::Kind::String) && member(a, "svg")->string.starts_with("<svg"), "svg", answer);
  const Value* offset = member(a, "offset");
  check(is(offset, Value::Kind::String) && offset->string.starts_with("UTC"), "offset", answer);
  check(is(member(a, "ambiguous"), Value::Kind::Bool) && is(member(a, "housesMissing"), Value::Kind::Bool), "flags",
        answer);
  check(text_or_null(member(a, "secondOffset")) && text_or_null(member(a, "oldStyle")) &&
            text_or_null(member(a, "longitudeOffset")),
        "optional texts", answer);
  // Both sides are plain truth values: true needs a string in secondOffset, false needs null
  // there, since the check above admits nothing else.
  check(member(a, "ambiguous")->boolean == is(member(a, "secondOffset"), Value::Kind::String),
        "a second offset exactly when ambiguous", answer);

  const Value* chart = member(a, "chart");
  check(is(chart, Value::Kind::Object), "chart", answer);
  const Value* bodies = member(*chart, "bodies");
  check(is(bodies, Value::Kind::Array) && bodies->items.size() == 11, "eleven bodies", answer);
  for (const Value& b : bodies->items) {
    // A body without a numeric lon yields -1e300 and fails the lower bound, so no separate type
    // check is needed.
    const double lon = tellavor::fuzz::number(member(b, "lon"));
    check(lon >= 0 && lon < 360, "body longitude in [0, 360)", answer);
  }
  const Value* houses = member(*chart, "houses");
  // An absent houses key and a null one count alike: both give false here, and housesMissing must
  // then be true.
  const bool has_houses = houses && houses->kind == Value::Kind::Object;
  check(member(a, "housesMissing")->boolean == !has_houses, "housesMissing matches the chart", answer);
  if (has_houses) {
    const Value* cusps = member(*houses, "cusps");
    check(is(cusps, Value::Kind::Array) && cusps->items.size() == 12, "twelve cusps", answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tellavor::app;
  // Built at the first input and kept for the whole run, so later inputs meet whatever state
  // earlier ones left in the engine.
  static Engine engine;
  // This resolver only joins the name to the resource directory. It does not test that the file
  // exists and never returns the error side.
  static const ResolveResource resolve = [](std::string_view name) -> std::expected<std::filesystem::path, std::string> {
    return std::filesystem::path(TELLAVOR_SOURCE_DIR "/resources") / name;
  };
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = read_natal_args(text);
  if (!input) {
    // A refusal is a valid outcome, but its text must be non-empty and well-formed UTF-8 even when
    // the input bytes were not.
    check(!input.error().empty() && tellavor::fuzz::valid_utf8(input.error()), "argument error text", input.error());
    return 0;
  }
  auto answer = natal_chart(engine, resolve, *input);
  if (!answer) {
    check(!answer.error().empty() && tellavor::fuzz::valid_utf8(answer.error()), "command error text",
          answer.error());
    return 0;
  }
  check_answer(*answer);
  return 0;
}
