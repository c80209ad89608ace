// Built-in asset lookup and brotli expansion (RFC 7932, libbrotlidec). WebKit does
// not decode Content-Encoding on custom-scheme answers, so the plain bytes go out.
#include "platform/shell/assets.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace tellavor::platform::shell {

// Answers a request path from the asset table: serve compares it exactly with each entry, expands
// the match afresh through brotli_expand and adds type and policy headers. A stream that fails to
// expand to its recorded size becomes a 500, an unmatched path the 404 of not_found. The server
// holds only a span, so the table must outlive it.
bool brotli_expand(std::string_view compressed, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t got = size;
  if (size == 0) {
    // An empty file still has a valid (tiny) stream; decode into a scratch byte.
    std::uint8_t scratch = 0;
    // With one byte of room, a stream that does expand to something ends with got at 1 or with a
    // decoder error, so it cannot pass for empty.
    got = 1;
    auto r = BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                     &got, &scratch);
    return r == BROTLI_DECODER_RESULT_SUCCESS && got == 0;
  }
  auto r = BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                   &got, reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream that is too long runs out of room and fails; one that is too short succeeds but
  // leaves got below size.
  return r == BROTLI_DECODER_RESULT_SUCCESS && got == size;
}

AssetServer::AssetServer(std::span<const Asset> assets, std::string csp)
    : assets_(assets), csp_(std::move(csp)) {}

AssetResponse AssetServer::serve(std::string_view path) const {
  while (path.starts_with('/')) path.remove_prefix(1);
  // "/", "///" and "" are all empty once the slashes are stripped.
  if (path.empty()) path = "index.html";
  AssetResponse res;
  res.headers.emplace_back("Content-Security-Policy", csp_);
  for (const auto& a : assets_) {
    if (a.path != path) continue;
    if (!brotli_expand(a.brotli, a.size, res.body)) {
      res.status = 500;
      res.content_type = "text/plain; charset=utf-8";
      // Replaces what the failed expansion left in the body, which was already sized for the
      // asset.
      res.body = "damaged built-in asset";
      res.headers.emplace_back("Content-Type", res.content_type);
      return res;
    }
    res.content_type = std::string(mime_type(a.path));
    if (res.content_type.starts_with("text/") || res.content_type == "application/json" ||
        res.content_type == "image/svg+xml") {
      res.content_type += "; charset=utf-8";
    }
    res.headers.emplace_back("Content-Type", res.content_type);
    return res;
  }
  return not_found();
}

AssetResponse AssetServer::not_found() const {
  AssetResponse res;
  res.status = 404;
  res.content_type = "text/plain; charset=utf-8";
  res.body = "not found";
  res.headers.emplace_back("Content-Security-Policy", csp_);
  res.headers.emplace_back("Content-Type", res.content_type);
  return res;
}

}  // namespace tellavor::platform::shell
