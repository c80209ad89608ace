// The usual visitor helper: one lambda per alternative of a std::variant,
// merged into a single overload set for std::visit.
#pragma once

namespace tellavor::chart {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tellavor::chart
