// Serving built-in assets: exact paths only, MIME types, the policy header on
// every answer, 404 for a missing path and 500 for a damaged one.
#include "platform/shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/shell/page_assets.hpp"

namespace shell = tellavor::platform::shell;

namespace {

// Compresses small strings into an asset table, asks an AssetServer for various paths and compares
// status, type, headers and body; a second test expands the assets really built in. pack supplies
// the brotli bytes and header picks one header out of an answer.
std::string pack(const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  // Goes in as the room available and comes back as the compressed length, to which the string is
  // then cut.
  std::size_t n = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const std::uint8_t*>(raw.data()), &n,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(n);
  return out;
}

std::string header(const shell::AssetResponse& r, std::string_view name) {
  for (const auto& [k, v] : r.headers) {
    if (k == name) return v;
  }
  // Differs from every value expected below, so a header that is absent fails the comparison.
  return "<none>";
}

}  // namespace

TEST(AssetServer, ServesByExactPathWithTypeAndPolicy) {
  const std::string html = "<!doctype html><p>Привет</p>";
  const std::string font(3000, '\x07');
  const std::string empty;
  // Named strings, because the table entries only view these bytes and the server reads them at
  // each request.
  const std::string p_html = pack(html), p_font = pack(font), p_empty = pack(empty);
  // "broken.js" pairs a sound stream with a size one byte too large, so decoding succeeds and only
  // the size comparison yields the 500. "empty.txt" takes the branch for size 0.
  const shell::Asset table[] = {
      {"index.html", p_html, html.size()},
      {"assets/inter-400.woff2", p_font, font.size()},
      {"empty.txt", p_empty, 0},
      {"broken.js", p_html, html.size() + 1},
  };
  shell::AssetServer server(table, "default-src 'self'");

  struct Case {
    std::string_view path;
    int status;
    std::string_view type;
    // Null where the body is not compared.
    const std::string* body;
  };
  // Paths are matched as raw text: "/Index.html" differs in case, and "/assets/../index.html" is
  // not normalised to the index.
  const Case cases[] = {
      {"/index.html", 200, "text/html; charset=utf-8", &html},
      {"/", 200, "text/html; charset=utf-8", &html},
      {"/assets/inter-400.woff2", 200, "font/woff2", &font},
      {"/empty.txt", 200, "text/plain; charset=utf-8", &empty},
      {"/Index.html", 404, "text/plain; charset=utf-8", nullptr},
      {"/assets/../index.html", 404, "text/plain; charset=utf-8", nullptr},
      {"/nothing.js", 404, "text/plain; charset=utf-8", nullptr},
      {"/broken.js", 500, "text/plain; charset=utf-8", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = server.serve(c.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.content_type, c.type);
    EXPECT_EQ(header(r, "Content-Type"), c.type);
    EXPECT_EQ(header(r, "Content-Security-Policy"), "default-src 'self'");
    if (c.body) {
      EXPECT_EQ(r.body, *c.body);
    }
  }
}

TEST(PageAssets, EmbeddedPageHasAnIndexThatExpands) {
  auto assets = shell::page_assets();
  // Stops here on an empty table, for which the loop below would pass without checking anything.
  ASSERT_FALSE(assets.empty());
  shell::AssetServer server(assets, "x");
  auto r = server.serve("/index.html");
  ASSERT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<html"), std::string::npos);
  for (const auto& a : assets) {
    std::string out;
    EXPECT_TRUE(shell::brotli_expand(a.brotli, a.size, out)) << a.path;
  }
}
