// The chart document adapter's entry: a version-1 chart JSON document in, the chart's
// SVG text out, or the located faults. Pure: no state, no files, no locks.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tellavor::document {

// One reported fault. `category` is "json" (the text itself), "schema" (the document's
// shape and the adapter's checks) or "render" (builder diagnostics, render entry).
struct DocumentError {
  std::string message;
  std::optional<std::string> path;  // JSON path, e.g. charts[0].bodies[2].lon
  std::string category;
  friend bool operator==(const DocumentError&, const DocumentError&) = default;
};

using DocumentErrors = std::vector<DocumentError>;

// Reads the document, checks that only white space follows it, converts it through the
// chart builder, applies `theme` (when given) over the document's own theme and renders
// it. The error list is never empty.
std::expected<std::string, DocumentErrors> render_chart_document(
    std::string_view document, std::optional<std::string_view> theme);

}  // namespace tellavor::document
