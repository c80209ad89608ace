// Conversion of a read Document into a ChartSpec through the chart builder. Every
// declaration is given the row of its JSON path in a path table as its span, so each
// builder diagnostic comes back with the path of the declaration at fault.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "adapters/json/document.hpp"
#include "adapters/json/records.hpp"
#include "chart/builder/diagnostics.hpp"
#include "chart/model.hpp"

namespace tellavor::document {

// The JSON path of a declaration's part: the row's path with the field's suffix
// (".id", "[0]", "[1]", ".lon", ".retrograde", ".from", ".kind", ".to", "[index]").
std::string location_path(const std::vector<std::string>& path_table, chart::Span row,
                          chart::PathField field, std::uint64_t index);

// Declares the whole document to the builder in document order. The adapter's own
// faults ("schema") stop at the first; builder diagnostics ("render") come all together.
std::expected<chart::ChartSpec, DocumentErrors> convert_document(const Document& document);

}  // namespace tellavor::document
