// Shared inputs for the natal_chart tests and benchmarks.
#include "src/testing/natal_fixtures.hpp"

#include <utility>

namespace tellavor::app::testing {

// Gives tests a resolver that joins a name to a folder it owns, without looking whether the file
// exists, and a chart request whose fixed values make runs repeatable.
ResolveResource resolver_in(std::filesystem::path dir) {
  return [dir = std::move(dir)](std::string_view name) -> std::expected<std::filesystem::path, std::string> {
    return dir / name;
  };
}

NatalInput moscow() {
  NatalInput in;
  in.name = "Анна";
  in.date = "1990-05-17";
  in.time = "14:30";
  in.place = "Москва";
  in.country = "RU";
  in.lat = 55.7558;
  in.lon = 37.6173;
  in.zone = "Europe/Moscow";
  in.theme = "tellavor";
  return in;
}

}  // namespace tellavor::app::testing
