// Value conversions applied to the document before its items reach the chart builder:
// XML characters of texts, aspect kinds from text, decimal text of a double, longitudes
// from the two position forms, and the elements of a kinds list.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/json/document.hpp"
#include "adapters/json/records.hpp"
#include "chart/longitude.hpp"
#include "chart/model.hpp"

namespace tellavor::document {

// One "schema" fault at `path`.
DocumentErrors schema_error(std::string path, std::string message);

// A copy of `text` when every character is allowed by XML 1.0, else the fault
// "character forbidden in XML 1.0" at `path`.
std::expected<std::string, DocumentErrors> check_xml_text(std::string_view text,
                                                          std::string_view path);

// A three-letter code (any ASCII case) or an angle written as unsigned decimal text
// ("90", "+90", "030"); none otherwise.
std::optional<chart::AspectKind> aspect_kind_from_text(std::string_view text);

// The shortest decimal text that reads back as `x`, never in exponent form: 5, 0.5,
// 0.0000001, 1000000000000000000000, -2.5; zero of either sign is "0".
std::string number_text(double x);

// A longitude from the `Degrees` or `InSign` form; faults at `path` (or below it).
std::expected<chart::Longitude, DocumentErrors> position_to_longitude(const Position& position,
                                                                      std::string_view path);

// A document kind (`Name` or `Angle`) as an aspect kind; none when it names none.
std::optional<chart::AspectKind> kind_from_document(const Kind& kind);

// Steps through a kinds list whose path is `base`.
struct KindSteps {
  const std::vector<Kind>* list = nullptr;
  std::string base;
  std::size_t next = 0;
  std::optional<DocumentErrors> fault;  // the first bad element's fault, once met
};

// The next element's kind; none at the end of the list or at the first bad element,
// whose fault "unknown aspect kind" at base[i] is then stored in `steps.fault`.
std::optional<chart::AspectKind> next_kind(KindSteps& steps);

}  // namespace tellavor::document
