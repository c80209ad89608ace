// Fuzz target for the JSON reader and render_chart_document: any input must come back
// as a value or as located failures, never as a crash, a hang or a sanitizer report.
// Built by fuzz/build.sh (libFuzzer), not by the default build.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "adapters/json/document.hpp"
#include "platform/json/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tellavor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto value = platform::json::parse_value(text);
  if (!value && value.error().line == 0) __builtin_trap();  // a text failure always has a position

  auto svg = document::render_chart_document(text, std::nullopt);
  if (!svg) {
    if (svg.error().empty()) __builtin_trap();
    for (const auto& e : svg.error()) {
      if (e.category != "json" && e.category != "schema" && e.category != "render") __builtin_trap();
      if (e.message.empty()) __builtin_trap();
    }
  } else if (!value) {
    __builtin_trap();  // a rendered document must be valid JSON
  }
  return 0;
}
