// chart_document_json: a NatalChart written as a version-1 chart JSON
// document (one wheel "A", one automatic aspect layer), compact, keys sorted.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "astronomy/natal/natal.hpp"

namespace tellavor::astronomy {

// Refuses a title or label holding a character outside XML 1.0 with
// {"invalid XML character", InvalidRequest}; writes nothing then.
std::expected<std::string, NatalError> chart_document_json(
    const NatalChart& chart, std::optional<std::string_view> title,
    std::optional<std::string_view> label);

}  // namespace tellavor::astronomy
