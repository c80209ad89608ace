// The zone layer's outside inputs: TZif data (RFC 8536) and POSIX TZ rules.
// Every input is read as both. What the reader accepts must keep its own
// promises: transitions strictly in order, at most four offsets for one local
// time, abbreviations inside the data, a rule's two changes in time order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "platform/tz/posix_tz.hpp"
#include "platform/tz/zone.hpp"

namespace {

using tellavor::fuzz::check;
namespace tz = tellavor::platform::tz;

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void check_rule(const tz::PosixTz& rule, std::string_view text) {
  check(inside(rule.std_abbreviation, text) && inside(rule.dst_abbreviation, text), "abbreviations in the text");
  for (int year : {1800, 1969, 1970, 2024, 2037, 2200}) {
    const auto changes = tz::posix_transitions(rule, year);
    if (rule.has_dst) check(changes[0].utc <= changes[1].utc, "a rule's changes in time order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto rule = tz::parse_posix_tz(text)) check_rule(*rule, text);

  auto zone = tz::Zone::from_tzif("Fuzz/Zone", std::span(data, size));
  if (!zone) return 0;
  for (std::size_t i = 1; i < zone->transition_count(); ++i) {
    check(zone->transition_time(i - 1) < zone->transition_time(i), "transitions strictly in order");
  }
  // Instants from before the first transition to past the footer's reach,
  // around each of the first transitions too.
  std::int64_t instants[] = {INT32_MIN * std::int64_t{4}, -5364662400, -1, 0, 1700000000, 7258118400, 7258118400 * 2};
  for (std::int64_t t : instants) {
    const tz::ZoneOffset at = zone->offset_at(t);
    check(inside(at.abbreviation, text), "abbreviation from the data");
    const tz::LocalOffsets local = zone->local_offsets(t);
    check(local.count <= local.items.size(), "at most four offsets");
  }
  // Around the first transitions, as long as they lie within the instants the
  // program asks about (the zone layer's callers stay within years 1800 to
  // 2200; ±2^40 s is about ±35,000 years).
  constexpr std::int64_t REACH = std::int64_t{1} << 40;
  for (std::size_t i = 0; i < zone->transition_count() && i < 8; ++i) {
    const std::int64_t t = zone->transition_time(i);
    if (t < -REACH || t > REACH) continue;
    for (std::int64_t near : {t - 1, t, t + 1}) {
      check(inside(zone->offset_at(near).abbreviation, text), "abbreviation from the data");
      check(zone->local_offsets(near).count <= 4, "at most four offsets");
    }
  }
  if (zone->footer()) check_rule(*zone->footer(), text);
  return 0;
}
