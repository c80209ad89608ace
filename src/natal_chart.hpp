// The natal_chart command: reads NatalInput, loads the ephemeris once through
// Engine, checks the place, turns local time into UTC, computes the chart,
// writes and draws its document, and answers NatalResponse as compact JSON or
// one Russian error text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "adapters/json/document.hpp"
#include "astronomy/houses/houses.hpp"
#include "astronomy/natal/document.hpp"
#include "astronomy/natal/natal.hpp"
#include "platform/tz/civil.hpp"
#include "src/engine.hpp"

namespace tellavor::app {

inline constexpr std::string_view NATAL_CHART_COMMAND = "natal_chart";
inline constexpr std::string_view NATAL_INPUT_ARG = "input";
inline constexpr double LATITUDE_LIMIT = 90.0;
inline constexpr double LONGITUDE_LIMIT = 180.0;
inline constexpr std::string_view DEFAULT_TITLE = "Натальная карта";
inline constexpr std::string_view LABEL_TIME_FORMAT = "%d.%m.%Y %H:%M";
inline constexpr std::string_view LABEL_SEPARATOR = ", ";
inline constexpr std::string_view RENDER_ERROR_SEPARATOR = "; ";
inline constexpr std::string_view COORDINATES_MESSAGE =
    "Широта должна быть от −90 до 90, долгота — от −180 до 180.";
inline constexpr std::string_view INVALID_REQUEST_MESSAGE = "Проверьте дату, время и координаты.";
inline constexpr std::string_view DATE_RANGE_MESSAGE =
    "Расчёт доступен для дат с 1 января 1800 года по 31 декабря 2200 года. У краёв диапазона время по "
    "Гринвичу может выйти за его пределы — проверьте дату и время.";
inline constexpr std::string_view COMPUTE_FAILED_PREFIX = "Не удалось рассчитать карту: ";
inline constexpr std::string_view RENDER_FAILED_PREFIX = "Не удалось нарисовать карту: ";

struct NatalInput {
  std::string name;
  std::string date;
  std::string time;
  std::string place;
  std::optional<std::string> country;
  double lat = 0;
  double lon = 0;
  std::optional<std::string> zone;
  std::optional<std::int32_t> offset_seconds;
  astronomy::HouseSystem house_system = astronomy::HouseSystem::Placidus;
  std::string theme;
};

// Reads the `input` argument out of the command's argument object. The error
// is the whole answer: "invalid args `input` for command `natal_chart`: …".
std::expected<NatalInput, std::string> read_natal_args(std::string_view args_json);

// Steps 2 to 9 of the command: the NatalResponse JSON text or the error text.
std::expected<std::string, std::string> natal_chart(Engine& engine, const ResolveResource& resolve,
                                                    const NatalInput& input);

// The chart's title: the name without surrounding Unicode White_Space, or the
// default title when nothing is left.
std::string chart_title(std::string_view name);
// "DD.MM.YYYY HH:MM <offset text>", then ", <place>" when the trimmed place is not empty.
std::string chart_label(const platform::tz::CivilDateTime& local, std::string_view offset_text,
                        std::string_view place);

std::string compute_error_message(const astronomy::NatalError& error);
std::string render_error_message(std::span<const document::DocumentError> errors);

}  // namespace tellavor::app
