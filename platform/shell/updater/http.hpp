// HTTPS transfers for the updater through libcurl: HTTPS only (redirects too),
// certificate and host checks on, one overall time-out, the body handed over in
// pieces as it arrives.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tellavor::platform::shell {

struct HttpOptions {
  long timeout_ms = 15000;
  std::string ca_file;  // extra trust anchors (tests only); empty: the system's
  std::stop_token stop;  // a stop request ends the transfer early
  // Largest body accepted, 0 for no limit: an announced length above it is
  // refused before any of the body is read, and a body that grows past it is
  // cut off before the piece that would cross it is handed over.
  std::uint64_t max_bytes = 0;
};

// Called once before the first piece, with Content-Length when announced.
using HttpStart = std::function<void(std::optional<std::uint64_t> content_length)>;
// Called for each piece of the body; false stops the transfer.
using HttpChunk = std::function<bool(std::string_view piece)>;

std::expected<void, std::string> https_get(const std::string& url, const HttpOptions& options,
                                           const HttpStart& on_start, const HttpChunk& on_chunk);

}  // namespace tellavor::platform::shell
