// Wheel content of the chart builder: bodies, angles and house cusps, and the wheel's
// properties. Cusps 1 to 6 are checked against each other in zodiac order as they come;
// only the first order fault of a wheel is reported. Cusps 7 to 12 are derived later.
#include "chart/builder/builder.hpp"
#include "chart/builder/field_at.hpp"
#include "chart/builder/overloaded.hpp"

namespace tellavor::chart {

WheelBuilder::WheelBuilder(std::string name, std::optional<std::string> title, Span span, bool named)
    : span_(span), named_(named) {
  spec_.name = std::move(name);
  spec_.title = std::move(title);
}

// There are two ways to have no cusp: null for a house outside 1 to 6, and a pointer to an empty
// optional for a house whose cusp isn't stored. Callers must test both. The pointer refers to the
// builder's own member, so it must not outlive the builder.
const std::optional<Longitude>* WheelBuilder::stored_cusp(std::uint8_t house) const {
  if (house < 1 || house > 6) return nullptr;
  return &house_cusps_[house - 1];
}

void WheelBuilder::set_wheel_property(const WheelProperty& property, Span span) {
  using Tag = SettingKey::Tag;
  // Each lambda stores its value and returns the key it belongs to. Because storing comes before
  // registration, a repeated property overwrites the earlier value.
  const SettingKey key = std::visit(
      Overloaded{
          [&](const property::Accent& p) {
            if (is_hex_colour(p.text)) {
              spec_.accent = p.text;
            } else {
              // The refused text is not stored, so `spec_.accent` keeps what it had.
              diagnostics_.raise(fault::InvalidRingColour{}, at(PathField::Value), span);
            }
            return SettingKey::of(Tag::Accent);
          },
          [&](const property::Label& p) {
            spec_.label = p.text;
            return SettingKey::of(Tag::Label);
          },
          [&](const property::Reference& p) {
            spec_.reference = p.text;
            return SettingKey::of(Tag::Reference);
          },
          [&](const property::HouseSystem& p) {
            spec_.house_system = p.text;
            return SettingKey::of(Tag::HouseSystem);
          },
          [&](const property::Node& p) {
            spec_.node = p.value ? "true" : "mean";
            return SettingKey::of(Tag::Node);
          },
          [&](const property::Lilith& p) {
            spec_.lilith = p.value ? "osculating" : "mean";
            return SettingKey::of(Tag::Lilith);
          },
          [&](const property::Display& p) {
            // The item is part of the key, so settings for two different items, such as Houses and
            // Labels, are not duplicates of each other.
            spec_.visibility[p.item] = p.value;
            return SettingKey::display(p.item);
          },
      },
      property);
  // Registered after the value: a refused accent still counts as declared.
  register_setting(diagnostics_, key, span);
}

void WheelBuilder::place_point(const ChartPoint& point, std::optional<Longitude> longitude,
                               bool retrograde, Span span) {
  std::visit(
      Overloaded{
          [&](const BodyPoint& p) {
            Declared& seen = body_declared_[static_cast<std::size_t>(p.body)];
            if (seen.declared) {
              diagnostics_.raise(
                  fault::Duplicate{duplicate_key::BodyInWheel{p.body}, seen.span, at(PathField::Whole)},
                  at(PathField::Whole), span);
              return;
            }
            // A body without a longitude returns before it is marked, so a later line for the same
            // body counts as the first. Angles and houses are marked even when their longitude is
            // empty.
            if (!longitude) return;
            seen = Declared{true, span};
            // The size is read before the append, so it numbers accepted bodies from 0: the third
            // one gets 2.
            spec_.placements.push_back(BodyPlacement{std::move(*longitude),
                                                     spec_.placements.size(), retrograde, p.body});
          },
          [&](const AnglePoint& p) {
            // Set ahead of the checks below, so an ascendant that is repeated or has no longitude
            // still counts as present. House 1 does the same in `place_house`.
            if (p.angle == ChartAngle::Asc) has_ascendant_ = true;
            // The fault doesn't end the declaration: the angle is still stored, and a repeated
            // retrograde angle raises both faults.
            if (retrograde) {
              diagnostics_.raise(fault::RetrogradeNotBody{duplicate_key::AngleInWheel{p.angle}},
                                 at(PathField::Retrograde), span);
            }
            Declared& seen = angle_declared_[static_cast<std::size_t>(p.angle)];
            if (seen.declared) {
              diagnostics_.raise(
                  fault::Duplicate{duplicate_key::AngleInWheel{p.angle}, seen.span, at(PathField::Whole)},
                  at(PathField::Whole), span);
              return;
            }
            seen = Declared{true, span};
            if (p.angle == ChartAngle::Asc) {
              spec_.asc = std::move(longitude);
              // A declared ascendant is no longer marked as taken from the cusps, even if its
              // longitude is empty.
              spec_.asc_from_cusps = false;
            } else {
              spec_.mc = std::move(longitude);
              spec_.mc_from_cusps = false;
            }
          },
          [&](const HousePoint& p) { place_house(p.house, std::move(longitude), retrograde, span); },
      },
      point);
}

void WheelBuilder::place_house(std::uint8_t n, std::optional<Longitude> longitude, bool retrograde,
                               Span span) {
  if (n == 1) has_ascendant_ = true;
  if (retrograde) {
    diagnostics_.raise(fault::RetrogradeNotBody{duplicate_key::HouseInWheel{n}},
                       at(PathField::Retrograde), span);
  }
  if (n < 1 || n > 12) {
    diagnostics_.raise(fault::InvalidHouseNumber{n}, at(PathField::Whole), span);
    return;
  }
  // Reached only for houses 1 to 12. Houses 7 to 12 count as declared here too, although their
  // longitude is then dropped.
  any_house_declared_ = true;
  latest_house_span_ = span;
  if (n > 6) return;  // derived from cusps 1 to 6 by build_chart

  Declared& seen = house_declared_[n - 1];
  if (seen.declared) {
    diagnostics_.raise(
        fault::Duplicate{duplicate_key::HouseInWheel{n}, seen.span, at(PathField::Whole)},
        at(PathField::Whole), span);
    return;
  }
  // Marked before the longitude and order checks, so a house refused below still makes a second
  // line for it a duplicate.
  seen = Declared{true, span};
  if (!longitude) return;

  // Zero until a cusp is stored. Lower houses are refused, so stored numbers only rise, though
  // gaps are allowed: after house 4, house 3 raises HouseOutOfOrder{3, 4} and is not stored, while
  // 6 may follow directly.
  const std::uint8_t t = last_stored_house_;
  if (t != 0 && n < t) {
    diagnostics_.raise(fault::HouseOutOfOrder{n, t}, at(PathField::Whole), span);
    return;
  }
  if (t != 0 && !order_fault_reported_) {
    const std::optional<Longitude>& first_cusp = house_cusps_[0];
    const Longitude* origin = nullptr;
    // The origin is the lowest stored house, not necessarily house 1: with 2 and 4 stored it is
    // cusp 2. A nonzero `t` means at least one cusp is stored, so `origin` can't stay null and
    // `prev` below has a value.
    for (const auto& cusp : house_cusps_) {
      if (cusp) {
        origin = &*cusp;
        break;
      }
    }
    const Longitude& prev = *house_cusps_[t - 1];
    const Longitude& cusp = *longitude;
    if (!follows_in_zodiac_order(cusp, prev, *origin)) {
      // Equality is tested first to give the more exact fault. Only the previous cusp and cusp 1
      // are compared; equality with another cusp is reported as an order fault.
      if (cusp == prev) {
        diagnostics_.raise(fault::CuspsCoincide{n, t, cusp, prev}, at(PathField::Lon), span);
      } else if (first_cusp && cusp == *first_cusp) {
        diagnostics_.raise(fault::CuspsCoincide{n, 1, cusp, *first_cusp}, at(PathField::Lon), span);
      } else {
        diagnostics_.raise(fault::CuspNotInZodiacOrder{n, t, cusp, prev}, at(PathField::Lon), span);
      }
      // Later cusps would be measured against the misplaced one, so the zodiac checks stop for
      // this wheel.
      order_fault_reported_ = true;
    } else if (n == 6 && first_cusp) {
      // Cusp 6 must stay less than half a turn after cusp 1, or house 7 would precede it.
      if (!follows_in_zodiac_order(opposite_point(*first_cusp), cusp, *first_cusp)) {
        diagnostics_.raise(fault::HouseSixAfterSeven{}, at(PathField::Lon), span);
        order_fault_reported_ = true;
      }
    }
  }
  // A cusp with a zodiac fault is stored all the same. The move must come after the checks, as
  // `cusp` refers to `longitude`, and the house number must change together with the cusp, because
  // the next call dereferences the cusp it names.
  house_cusps_[n - 1] = std::move(longitude);
  last_stored_house_ = n;
}

}  // namespace tellavor::chart
