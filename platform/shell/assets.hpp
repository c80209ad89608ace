// Serving the built-in assets: looks a request path up in the asset table,
// expands the brotli bytes and gives the status, MIME type and headers that the
// web view gets (the content security policy rides on every answer).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell/core/context.hpp"

namespace tellavor::platform::shell {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class AssetServer {
 public:
  AssetServer(std::span<const Asset> assets, std::string csp);

  // `path` as the URI gives it ("/index.html"); "/" means "index.html".
  AssetResponse serve(std::string_view path) const;
  AssetResponse not_found() const;

 private:
  std::span<const Asset> assets_;
  std::string csp_;
};

// Expands one brotli stream whose expanded size is known; false when the
// stream is damaged or expands to another size.
bool brotli_expand(std::string_view compressed, std::size_t size, std::string& out);

}  // namespace tellavor::platform::shell
