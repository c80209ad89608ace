// English texts of the builder's faults.
#include "chart/builder/diagnostics.hpp"
#include "chart/builder/overloaded.hpp"

#include <type_traits>

namespace tellavor::chart {
namespace {

// The text is copied byte for byte, without escaping or case changes, so a message shows a refused
// id or theme just as the fault holds it.
std::string quoted(std::string_view text) {
  std::string out = "'";
  out += text;
  out += "'";
  return out;
}

// std::visit needs a handler for every alternative of the key and one common return type. A new
// kind of duplicate therefore fails to compile until it has a text here, and a handler that
// returns plain literals has to declare std::string.
std::string duplicate_text(const DuplicateKey& key) {
  using namespace duplicate_key;
  return std::visit(
      Overloaded{
          [](const ChartName& k) { return "duplicate chart " + quoted(k.name); },
          [](const WheelPair& k) { return "duplicate comparison for " + k.first + " and " + k.second; },
          [](const Setting& k) -> std::string {
            // Visibility and orb keys hold more than a tag, so their texts must name the item or
            // the aspect kind; otherwise two different settings would read alike. Other tags are
            // told apart by name alone.
            switch (k.key.tag) {
              case SettingKey::Tag::Display:
                return "duplicate visibility setting for " + std::string(visibility_name(k.key.item));
              case SettingKey::Tag::Orb:
                // An orb key without a kind stands for the default orb, and this test must come
                // before the kind is dereferenced below.
                if (!k.key.orb_kind) return "duplicate default orb";
                return "duplicate orb for " + std::string(kind_name(*k.key.orb_kind));
              default:
                return "duplicate setting " + std::string(setting_tag_name(k.key.tag));
            }
          },
          [](const BodyInWheel& k) { return "duplicate placement for " + std::string(body_name(k.body)); },
          [](const AngleInWheel& k) { return "duplicate " + std::string(angle_name(k.angle)); },
          [](const HouseInWheel& k) { return "duplicate house " + std::to_string(k.house); },
          [](const AspectPair& k) {
            // The text names just the two bodies, not the kind of aspect between them.
            return "duplicate aspect between " + std::string(body_name(k.body_a)) + " and " +
                   std::string(body_name(k.body_b));
          },
          [](const KindInList& k) { return "duplicate aspect kind " + std::string(kind_name(k.kind)); },
      },
      key);
}

}  // namespace

// Gives the text of the fault alone, without the wheel it belongs to; fmt_builder_error puts that
// in front. Some details in a fault are left out of its text: an orb outside the range reads the
// same for the default orb as for Trine, so callers who need the kind must take it from the fault.
std::string fmt_builder_error_kind(const BuilderErrorKind& kind) {
  using namespace fault;
  return std::visit(
      Overloaded{
          [](const Duplicate& f) { return duplicate_text(f.key); },
          [](const NoWheels&) -> std::string { return "at least one wheel is required"; },
          [](const TooManyWheels&) -> std::string { return "at most four wheels are allowed"; },
          [](const WheelNamesRequired&) -> std::string { return "multiple wheels require explicit names"; },
          [](const WheelAfterLayer&) -> std::string { return "declare wheels before aspect layers"; },
          [](const InvalidChartName& f) { return "invalid chart name " + quoted(f.id); },
          [](const UnknownChart& f) { return "unknown chart " + quoted(f.id); },
          [](const SameChartTwice& f) { return "both sides refer to chart " + quoted(f.wheel); },
          [](const AscendantRequired& f) { return "ascendant required for chart " + quoted(f.wheel); },
          [](const UnknownTheme& f) { return "unknown theme " + quoted(f.theme); },
          [](const InvalidCanvas&) -> std::string { return "canvas must be a positive integer"; },
          [](const InvalidRingColour&) -> std::string {
            return "ring colour requires six hexadecimal digits after a hash";
          },
          [](const NoAspectKinds&) -> std::string { return "at least one aspect kind is required"; },
          [](const OrbOutOfRange&) -> std::string { return "orb must be between 0 and 15 degrees inclusive"; },
          [](const InvalidHouseNumber& f) { return "invalid house number " + std::to_string(f.house); },
          [](const MissingHouseCusps& f) {
            std::string out = "missing house cusps [";
            // The separator goes before each number except the first, so houses 4, 5 and 6 give
            // "[4, 5, 6]" and an empty list would give "[]".
            for (std::size_t i = 0; i < f.houses.size(); ++i) {
              if (i > 0) out += ", ";
              out += std::to_string(f.houses[i]);
            }
            return out + "]";
          },
          [](const HouseOutOfOrder& f) {
            // The first number is the house being declared and the second the one before it in the
            // order of calls: 4 followed by 3 reads "house 3 declared after house 4".
            return "house " + std::to_string(f.house) + " declared after house " + std::to_string(f.previous);
          },
          [](const CuspsCoincide& f) {
            // The two houses need not be neighbours; cusp 3 can coincide with cusp 1.
            return "house cusps " + std::to_string(f.house) + " and " + std::to_string(f.other) + " coincide";
          },
          [](const CuspNotInZodiacOrder& f) {
            return "house " + std::to_string(f.house) + " does not follow house " +
                   std::to_string(f.previous) + " in zodiac order";
          },
          [](const HouseSixAfterSeven&) -> std::string { return "house 6 must precede house 7"; },
          [](const RetrogradeNotBody&) -> std::string { return "only bodies can be retrograde"; },
          [](const ManualInAutoMode&) -> std::string { return "manual aspects are forbidden in automatic mode"; },
          [](const NotPlaced& f) { return std::string(body_name(f.body)) + " is not placed"; },
          [](const SameEndpoint& f) { return "both endpoints refer to the same " + std::string(body_name(f.body)); },
          [](const AngleOutOfOrb& f) {
            // The separation and the orb are already texts and are inserted as they are, so an orb
            // given as "7.5" reads "± 7.5°". The escapes are the degree and plus-minus signs.
            return std::string(body_name(f.body_a)) + " and " + std::string(body_name(f.body_b)) + " are " +
                   f.separation + "\u00B0 apart, expected " + std::to_string(kind_angle(f.kind)) +
                   "\u00B0 \u00B1 " + f.orb + "\u00B0";
          },
      },
      kind);
}

std::string fmt_builder_error(const BuilderError& error) {
  std::string out;
  // A fault with a chart name gets a prefix, as in "chart 'N': duplicate setting Accent". Without
  // one, as for an unknown theme, the text stands alone.
  if (error.chart) out = "chart " + quoted(*error.chart) + ": ";
  out += fmt_builder_error_kind(error.kind);
  return out;
}

}  // namespace tellavor::chart
