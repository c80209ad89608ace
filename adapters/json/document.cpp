// render_chart_document: read (with the path of the value being read), require nothing
// but white space after the document, convert, apply the caller's theme, render.
#include "adapters/json/document.hpp"

#include "adapters/json/convert.hpp"
#include "adapters/json/records.hpp"
#include "chart/render.hpp"
#include "platform/json/reader.hpp"

namespace tellavor::document {

namespace json = platform::json;

namespace {

DocumentError from_reader_error(const json::Error& e) {
  DocumentError d;
  d.message = e.display();
  std::string path = json::path_text(e.path);
  // The reader writes the root as "."; in a DocumentError the root is the empty string.
  if (path == ".") path.clear();
  // A missing field is reported at the field's own path.
  constexpr std::string_view MISSING = "missing field `";
  if (d.message.size() >= MISSING.size() && d.message.starts_with(MISSING)) {
    // Cuts the name out from between the backquotes. With the path charts[0] and "missing field
    // `bodies` at line ..." the result is charts[0].bodies; at the root, "version" stands without
    // a leading dot.
    const std::size_t end = d.message.find('`', MISSING.size());
    const std::string name = d.message.substr(
        MISSING.size(), end == std::string::npos ? std::string::npos : end - MISSING.size());
    if (!path.empty()) path += '.';
    path += name;
  }
  d.path = std::move(path);
  d.category = e.of_text() ? "json" : "schema";
  return d;
}

}  // namespace

std::expected<std::string, DocumentErrors> render_chart_document(
    std::string_view document, std::optional<std::string_view> theme) {
  json::TextReader reader(document);
  Document doc;
  if (auto s = read_document(reader, doc); !s) {
    json::Error e = std::move(s.error());
    reader.fix(e);
    reader.locate(e);
    return std::unexpected(DocumentErrors{from_reader_error(e)});
  }
  // Text after the document belongs to no value, so the fault has no path at all, which differs
  // from the empty path of a fault at the root.
  if (auto s = reader.finish(); !s) {
    json::Error e = std::move(s.error());
    reader.locate(e);
    return std::unexpected(DocumentErrors{DocumentError{e.display(), std::nullopt, "json"}});
  }
  auto spec = convert_document(doc);
  if (!spec) return std::unexpected(std::move(spec.error()));
  // Set after the conversion, so it replaces the document's theme but cannot rescue a document
  // whose own theme is unknown. An unknown name given here fails in render_chart, without a path.
  if (theme) spec->theme = std::string(*theme);
  auto svg = chart::render_chart(*spec);
  if (!svg) {
    return std::unexpected(
        DocumentErrors{DocumentError{std::move(svg.error().message), std::nullopt, "render"}});
  }
  return std::move(*svg);
}

}  // namespace tellavor::document
