// Chart-level and layer-level declarations of the chart builder, and the shared checks
// of names, orbs and colours. Wheel content (points, properties) is in wheel.cpp.
#include "chart/builder/builder.hpp"

// g++ 12 with the sanitizers reports moves of the nested fault variants as reads of
// uninitialised strings (a known false positive of its variant flow analysis).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>

#include "chart/builder/ascii.hpp"
#include "chart/builder/field_at.hpp"
#include "chart/builder/overloaded.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

// Compares whole words of a space-separated list exactly, so the caller has to pass lower case:
// for a list "ab cd" the text "cd" matches and "c" does not.
bool is_reserved(std::string_view lower_text) {
  std::string_view words = RESERVED_WORDS;
  while (!words.empty()) {
    const auto space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    if (word == lower_text) return true;
    // The last word has no space after it. Without this exit, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

// Faults are collected, not thrown, so a declaration can go on and report several. They stay in
// the order in which they were raised.
void Diagnostics::raise(BuilderErrorKind kind, FieldRef field, Span span) {
  errors.push_back(BuilderError{field, std::nullopt, std::move(kind), span});
}

void register_setting(Diagnostics& diagnostics, const SettingKey& key, Span span) {
  // try_emplace leaves an existing entry alone, so a third use of a setting still points back to
  // the first span, not the second. Callers aren't told about the duplicate and go on to apply
  // their value.
  const auto [it, inserted] = diagnostics.registry.try_emplace(key, span);
  if (!inserted) {
    diagnostics.raise(fault::Duplicate{duplicate_key::Setting{key}, it->second, at(PathField::Whole)},
                      at(PathField::Whole), span);
  }
}

// Serves the chart and the layers alike. Duplicates are judged by the registry of the diagnostics
// passed in, so an option set on the chart does not clash with the same option on a layer.
void set_aspect_option(Diagnostics& diagnostics, AspectOptions& options, const AspectOption& option,
                       Span span) {
  std::visit(
      Overloaded{
          [&](const option::Kinds& kinds) {
            register_setting(diagnostics, SettingKey::of(SettingKey::Tag::Kinds), span);
            std::vector<AspectKind> list;
            std::visit(
                Overloaded{
                    [&](const selection::Major&) { list.assign(MAJOR_KINDS.begin(), MAJOR_KINDS.end()); },
                    [&](const selection::All&) { list.assign(ALL_KINDS.begin(), ALL_KINDS.end()); },
                    [&](const selection::List& given) {
                      if (given.kinds.empty()) {
                        diagnostics.raise(fault::NoAspectKinds{}, at(PathField::Value), span);
                      }
                      for (std::size_t i = 0; i < given.kinds.size(); ++i) {
                        const AspectKind kind = given.kinds[i];
                        // Only the entries before i are searched. For trine, square, trine the
                        // entry at i = 2 finds index 0: the fault is placed at index 2 and refers
                        // to index 0, and the list keeps trine and square. Both ends share one
                        // span, so the indices are what tells them apart.
                        const auto first = std::find(given.kinds.begin(), given.kinds.begin() + i, kind);
                        if (first != given.kinds.begin() + i) {
                          const auto j = static_cast<std::uint64_t>(first - given.kinds.begin());
                          diagnostics.raise(
                              fault::Duplicate{duplicate_key::KindInList{kind}, span, at(PathField::Index, j)},
                              at(PathField::Index, i), span);
                          continue;
                        }
                        list.push_back(kind);
                      }
                    },
                },
                kinds.selection);
            // The new selection replaces the earlier one as a whole; the two are never merged.
            options.kinds = std::move(list);
          },
          [&](const option::Orb& orb) {
            register_setting(diagnostics, SettingKey::orb(orb.kind), span);
            // The key is already registered here, so a refused orb still counts as given.
            // check_orb sees only the text, which is why the fault is raised anew with the aspect
            // kind.
            if (!check_orb(orb.text)) {
              diagnostics.raise(fault::OrbOutOfRange{orb.kind}, at(PathField::Value), span);
              return;
            }
            if (orb.kind) {
              // The orb is stored as the text that was given, not as a number, so no digits are
              // lost at this point.
              options.orbs[*orb.kind] = orb.text;
            } else {
              options.default_orb = orb.text;
            }
          },
      },
      option);
}

// A valid name starts with a letter, goes on with letters, digits or underscores, and is not
// reserved in any mix of case. "Y2" passes this pattern and "1z" does not.
std::expected<void, fault::InvalidChartName> check_chart_id(std::string_view text) {
  const auto refuse = [text] { return std::unexpected(fault::InvalidChartName{std::string(text)}); };
  // The empty test has to come first, since front() on an empty view is undefined.
  if (text.empty() || !ascii::is_letter(text.front())) return refuse();
  for (char c : text) {
    if (!ascii::is_letter(c) && !ascii::is_digit(c) && c != '_') return refuse();
  }
  if (is_reserved(ascii::to_lower(text))) return refuse();
  return {};
}

// Accepts plain decimals from 0 to 15 inclusive, such as "3", "007" or "15.00", and refuses
// "15.01", ".5", "3." and "-1". It works on the digits alone, so no rounding can let a value just
// above 15 through.
std::expected<void, fault::OrbOutOfRange> check_orb(std::string_view text) {
  const auto refuse = [] { return std::unexpected(fault::OrbOutOfRange{}); };
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), ascii::is_digit)) return refuse();
  std::uint64_t value = 0;
  for (char c : whole) {
    // The value is at most 15 when a step begins, so it cannot exceed 15 * 10 + 9 = 159, however
    // long the text is.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 15) return refuse();  // also keeps the reading inside 32 bits
  }
  if (dot != std::string_view::npos) {
    // A second dot ends up in the fraction and fails the digit test, so "1.2.3" is refused.
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty() || !std::all_of(fraction.begin(), fraction.end(), ascii::is_digit)) {
      return refuse();
    }
    // Below 15 any fraction is in range; at 15 itself only zeros are.
    if (value == 15 && !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; })) {
      return refuse();
    }
  }
  return {};
}

// Takes exactly '#' and six hex digits, so three-digit shorthand is refused. The size test also
// protects front() from empty text.
bool is_hex_colour(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) {
    return ascii::is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Matches the full name or the three-letter code, ignoring case, and returns nothing if neither
// fits.
std::optional<ChartBody> body_by_name(std::string_view text) {
  for (ChartBody body : ALL_BODIES) {
    if (ascii::iequals(text, body_name(body))) return body;
    if (text.size() == 3 && ascii::iequals(text, body_code(body))) return body;
  }
  return std::nullopt;
}

// --- ChartBuilder ----------------------------------------------------------------------

ChartBuilder::ChartBuilder(Span span) : span_(span) {}

// Settings are registered before their values are checked, so a refused value still makes a later
// one a duplicate. A refused theme or canvas leaves the stored one as it was.
void ChartBuilder::apply_chart_setting(const ChartSetting& setting, Span span) {
  using Tag = SettingKey::Tag;
  std::visit(
      Overloaded{
          [&](const setting::Title& s) {
            register_setting(diagnostics_, SettingKey::of(Tag::Title), span);
            title_ = s.text;
          },
          [&](const setting::Theme& s) {
            register_setting(diagnostics_, SettingKey::of(Tag::Theme), span);
            if (!theme_by_name(s.text)) {
              diagnostics_.raise(fault::UnknownTheme{s.text}, at(PathField::Value), span);
              return;
            }
            theme_ = ascii::to_lower(s.text);
          },
          [&](const setting::Canvas& s) {
            register_setting(diagnostics_, SettingKey::of(Tag::Canvas), span);
            const std::string_view text = s.text;
            // Text made only of zeros has no nonzero digit and is refused. Otherwise leading zeros
            // are cut, so "0800" is stored as "800". It stays text, so a long number cannot
            // overflow here.
            const auto nonzero = text.find_first_not_of('0');
            if (text.empty() || !std::all_of(text.begin(), text.end(), ascii::is_digit) ||
                nonzero == std::string_view::npos) {
              diagnostics_.raise(fault::InvalidCanvas{}, at(PathField::Value), span);
              return;
            }
            canvas_ = std::string(text.substr(nonzero));
          },
          [&](const setting::Orient& s) {
            const SettingKey key = SettingKey::of(Tag::Orient);
            // This has to be read before register_setting, which inserts the key and would make
            // every orientation look like a repeat.
            const bool first = !diagnostics_.registry.contains(key);
            register_setting(diagnostics_, key, span);
            std::visit(Overloaded{
                           [&](const orient::Aries&) {
                             if (first) orientation_ = ChartOrientation::aries();
                           },
                           [&](const orient::Asc&) {
                             // Wheels may be declared later, so the target is only queued here. An
                             // empty id means that no chart was named, and the flag records
                             // whether this declaration is the deciding one.
                             orientation_targets_.push_back({std::nullopt, span, first});
                           },
                           [&](const orient::AscOf& target) {
                             if (auto checked = check_chart_id(target.id); !checked) {
                               diagnostics_.raise(std::move(checked.error()), at(PathField::Id), span);
                               // A malformed id is not queued, so it is not reported a second time
                               // as an unknown chart.
                               return;
                             }
                             orientation_targets_.push_back({target.id, span, first});
                           },
                       },
                       s.target);
          },
          [&](const setting::Display& s) {
            register_setting(diagnostics_, SettingKey::display(s.item), span);
            visibility_[s.item] = s.value;
          },
          [&](const AspectOption& option) { set_aspect_option(diagnostics_, options_, option, span); },
      },
      setting);
}

// Returns the new wheel's index whatever faults were raised, so the caller can go on filling it.
// The checks run in a fixed order, which is also the order of their faults: position after layers,
// count, name, missing names.
std::size_t ChartBuilder::declare_wheel(std::optional<std::string_view> id,
                                        std::optional<std::string> title, Span span) {
  static constexpr std::string_view DEFAULT_NAMES[] = {"A", "B", "C", "D"};
  const std::size_t n = wheels_.size();
  std::optional<std::string_view> to_register = id;
  if (!to_register && n < 4) to_register = DEFAULT_NAMES[n];

  if (!layers_.empty()) diagnostics_.raise(fault::WheelAfterLayer{}, at(PathField::Whole), span);
  if (n > 3) diagnostics_.raise(fault::TooManyWheels{}, at(PathField::Whole), span);

  // This name stays if the id is refused or if there is neither an id nor a default.
  std::string name = "A";
  if (to_register) {
    if (auto checked = check_chart_id(*to_register); checked) {
      name = ascii::to_upper(*to_register);
      if (const auto it = chart_ids_.find(name); it != chart_ids_.end()) {
        // The wheel keeps the repeated name, but the id goes on referring to the wheel that
        // registered it first.
        diagnostics_.raise(
            fault::Duplicate{duplicate_key::ChartName{name}, it->second.span, at(PathField::Id)},
            at(PathField::Id), span);
      } else {
        chart_ids_.emplace(name, RegisteredId{n, span});
      }
    } else {
      diagnostics_.raise(std::move(checked.error()), at(PathField::Id), span);
    }
  } else {
    // Reached only from the fifth wheel on, when no id is given. An "A" registered earlier is left
    // in place.
    chart_ids_.try_emplace(name, RegisteredId{n, span});
    some_wheel_unnamed_ = true;
  }
  // The flag is never reset here, so once one wheel lacks a name, later wheels raise this fault
  // too.
  if (n > 0 && some_wheel_unnamed_) {
    diagnostics_.raise(fault::WheelNamesRequired{}, at(PathField::Whole), span);
  }
  // The last argument is true for a refused id as well: it records that a name was given or
  // defaulted, not that it was valid.
  wheels_.emplace_back(std::move(name), std::move(title), span, to_register.has_value());
  return n;
}

// Sees only the wheels declared up to this call. The lookup ignores case, while the fault quotes
// the id as it was written.
std::optional<std::size_t> ChartBuilder::resolve_chart_ref(std::string_view id, PathField field,
                                                           Span span) {
  if (auto checked = check_chart_id(id); !checked) {
    diagnostics_.raise(std::move(checked.error()), at(field), span);
    return std::nullopt;
  }
  if (const auto it = chart_ids_.find(ascii::to_upper(id)); it != chart_ids_.end()) {
    return it->second.wheel;
  }
  diagnostics_.raise(fault::UnknownChart{std::string(id)}, at(field), span);
  return std::nullopt;
}

LayerBuilder& ChartBuilder::declare_layer(std::string_view first, std::optional<std::string_view> second,
                                          Span span) {
  LayerBuilder layer;
  const std::optional<std::size_t> a = resolve_chart_ref(first, PathField::First, span);
  // Without a second chart both ends are the same wheel. With one, it is resolved even if the
  // first failed, so two bad ids give two faults.
  std::optional<std::size_t> b = a;
  if (second) b = resolve_chart_ref(*second, PathField::Second, span);

  if (a && b) {
    // Naming a wheel twice, as in "A" and "a", is refused; a layer within one wheel is declared by
    // leaving the second out.
    if (second && *a == *b) {
      diagnostics_.raise(fault::SameChartTwice{wheels_[*a].spec_.name}, at(PathField::Second), span);
    } else {
      // The key is sorted, so A with B and B with A count as one pair. The stored value keeps the
      // declared order, which the duplicate fault uses for its names.
      const std::pair key{std::min(*a, *b), std::max(*a, *b)};
      const auto [it, inserted] = pairs_.try_emplace(key, RegisteredPair{{*a, *b}, span});
      if (!inserted) {
        const auto& earlier = it->second;
        diagnostics_.raise(
            fault::Duplicate{duplicate_key::WheelPair{wheels_[earlier.declared.first].spec_.name,
                                                      wheels_[earlier.declared.second].spec_.name},
                             earlier.span, at(PathField::Whole)},
            at(PathField::Whole), span);
      } else {
        // Set only for a valid, first-time pair. The ends keep their declared order, which decides
        // the wheel that each end of a line belongs to.
        layer.resolved_ = true;
        layer.wheel_a_ = *a;
        layer.wheel_b_ = *b;
      }
    }
  }
  // A layer that failed to resolve is stored too, so the caller still gets a builder to fill and
  // faults in it can be reported.
  layers_.push_back(std::move(layer));
  return layers_.back();
}

// --- LayerBuilder ----------------------------------------------------------------------

void LayerBuilder::set_layer_mode(LayerMode mode, Span span) {
  // The registry belongs to this layer, so each layer may set its mode once. A repeat is reported
  // and still overwrites the mode.
  register_setting(diagnostics_, SettingKey::of(SettingKey::Tag::Mode), span);
  mode_ = mode;
}

void LayerBuilder::set_aspect_option(const AspectOption& option, Span span) {
  // The qualifier is needed: inside the class, the plain name finds this member function and hides
  // the free one.
  chart::set_aspect_option(diagnostics_, options_, option, span);
}

// Nothing is checked at this point. The line is stored as given, so the call does not depend on
// the layer's mode or on which bodies have been placed so far.
void LayerBuilder::add_aspect_line(ChartBody from, AspectKind kind, ChartBody to, Span span) {
  lines_.push_back(ManualLine{from, kind, to, span});
}

}  // namespace tellavor::chart
