// libcurl easy interface, one handle per transfer (safe on worker threads with
// CURLOPT_NOSIGNAL). An HTTP status of 400 or more is a failure.
#include "platform/shell/updater/http.hpp"

#include <curl/curl.h>

namespace tellavor::platform::shell {

namespace {

// The body's length as the answer's headers announce it, if they do.
std::optional<std::uint64_t> announced_length(CURL* curl) {
  // Starts at -1, the value libcurl itself gives for an unknown length, so a missing
  // Content-Length and a failed query both end as nullopt. An announced length of 0 is kept as a
  // known 0.
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

// State shared by the callbacks of one transfer. It lives on the stack of https_get and only
// borrows the caller's two functions, which is enough because curl_easy_perform returns after the
// last callback. The refusal fields record which callback ended the transfer, since libcurl
// reports just a general write error for each of them.
struct Transfer {
  CURL* curl = nullptr;
  const HttpStart* on_start = nullptr;
  const HttpChunk* on_chunk = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> refused_length;  // announced above max_bytes
  bool grew_too_large = false;
  bool started = false;
  bool stopped = false;

  // Runs on_start at most once: on_write calls this before each piece, and https_get calls it
  // again after a success. A transfer that fails before any body arrives never reports a start.
  void start() {
    if (started) return;
    started = true;
    if (*on_start) (*on_start)(announced_length(curl));
  }
};

// At the end of each header block: a final answer that announces more than
// the limit is refused here, before a byte of its body is read.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  // Works on the blank line that closes a header block, because status and length are both known
  // by then. Returning n lets the transfer go on; any other count makes libcurl abort it.
  if (t->max_bytes == 0 || (line != "\r\n" && line != "\n")) return n;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) return n;  // an interim answer or a redirect
  auto length = announced_length(t->curl);
  // A length equal to the limit passes. Without an announced length, the running count in on_write
  // is what enforces the limit.
  if (length && *length > t->max_bytes) {
    t->refused_length = length;
    return 0;
  }
  return n;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->start();
  std::size_t n = size * count;
  // Compares with the room left instead of adding, so the sum cannot overflow; received never
  // exceeds max_bytes, so the subtraction cannot wrap. With a limit of 100 and 90 received, a
  // piece of 10 passes and one of 11 is refused whole.
  if (t->max_bytes != 0 && n > t->max_bytes - t->received) {
    t->grew_too_large = true;
    return 0;
  }
  t->received += n;
  if (*t->on_chunk && !(*t->on_chunk)(std::string_view(data, n))) {
    t->stopped = true;
    return 0;
  }
  return n;
}

// A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. It is also
// called while no data flows, so a stalled transfer still notices a stop request.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* stop = static_cast<const std::stop_token*>(user);
  return stop->stop_requested() ? 1 : 0;
}

// "256 MiB" for whole mebibytes, else "N bytes".
std::string size_text(std::uint64_t bytes) {
  // 268435456 gives "256 MiB", while 1572864 (one and a half MiB) stays "1572864 bytes" rather
  // than being rounded.
  constexpr std::uint64_t MIB = 1024 * 1024;
  if (bytes != 0 && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::expected<void, std::string> https_get(const std::string& url, const HttpOptions& options,
                                           const HttpStart& on_start, const HttpChunk& on_chunk) {
  // The static runs the global set-up once, even when several threads make the first call
  // together. A failure is remembered, so later calls fail too.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return std::unexpected(std::string("the network library cannot start"));
  if (!url.starts_with("https://")) return std::unexpected("refusing a non-HTTPS address: " + url);
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(std::string("the network library cannot start"));
  Transfer t;
  t.curl = curl;
  t.on_start = &on_start;
  t.on_chunk = &on_chunk;
  t.max_bytes = options.max_bytes;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // The prefix test above sees just the first address; this holds redirect targets to HTTPS as
  // well.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Turns a status of 400 or more into an error from curl_easy_perform, so the server's error page
  // is not passed to on_chunk as if it were the download.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tellavor-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  if (options.max_bytes != 0) {
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  }
  // A default-constructed token can never be stopped, so the callback is left out for it.
  // NOPROGRESS must be 0, as libcurl otherwise never calls the progress function.
  if (options.stop.stop_possible()) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &options.stop);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode rc = curl_easy_perform(curl);
  // Must come before the cleanup, because start() asks the handle for the announced length.
  if (rc == CURLE_OK) t.start();  // an empty body still starts
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return {};
  // The recorded reasons are tested before libcurl's own text, which would only speak of a failed
  // write.
  if (t.refused_length) {
    return std::unexpected(url + ": the download announces " + std::to_string(*t.refused_length) +
                           " bytes, more than the limit of " + size_text(options.max_bytes));
  }
  if (t.grew_too_large) {
    return std::unexpected(url + ": the download grew past the limit of " + size_text(options.max_bytes));
  }
  if (t.stopped || rc == CURLE_ABORTED_BY_CALLBACK) return std::unexpected(std::string("the transfer was stopped"));
  // libcurl may leave the buffer empty, in which case the general text for the code is used.
  std::string text = error[0] ? error : curl_easy_strerror(rc);
  return std::unexpected(url + ": " + text);
}

}  // namespace tellavor::platform::shell
