// libcurl easy interface, one handle per transfer (safe on worker threads with
// CURLOPT_NOSIGNAL). An HTTP status of 400 or more is a failure.
#include "platform/shell/updater/http.hpp"

#include <curl/curl.h>

namespace tellavor::platform::shell {

namespace {

struct Transfer {
  CURL* curl = nullptr;
  const HttpStart* on_start = nullptr;
  const HttpChunk* on_chunk = nullptr;
  bool started = false;
  bool stopped = false;

  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (*on_start) (*on_start)(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->start();
  std::size_t n = size * count;
  if (*t->on_chunk && !(*t->on_chunk)(std::string_view(data, n))) {
    t->stopped = true;
    return 0;
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* stop = static_cast<const std::stop_token*>(user);
  return stop->stop_requested() ? 1 : 0;
}

}  // namespace

std::expected<void, std::string> https_get(const std::string& url, const HttpOptions& options,
                                           const HttpStart& on_start, const HttpChunk& on_chunk) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return std::unexpected(std::string("the network library cannot start"));
  if (!url.starts_with("https://")) return std::unexpected("refusing a non-HTTPS address: " + url);
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(std::string("the network library cannot start"));
  Transfer t{curl, &on_start, &on_chunk};
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tellavor-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  if (options.stop.stop_possible()) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &options.stop);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK) t.start();  // an empty body still starts
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return {};
  if (t.stopped || rc == CURLE_ABORTED_BY_CALLBACK) return std::unexpected(std::string("the transfer was stopped"));
  std::string text = error[0] ? error : curl_easy_strerror(rc);
  return std::unexpected(url + ": " + text);
}

}  // namespace tellavor::platform::shell
