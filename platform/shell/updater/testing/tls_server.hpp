// A loopback HTTPS server for the updater's tests: a throwaway self-signed
// certificate made at start (handed to libcurl as the only extra trust anchor),
// and fixed raw HTTP answers by path, optionally held back to force a time-out.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tellavor::platform::shell::testing {

class TlsServer {
 public:
  TlsServer();
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // `raw` is the whole HTTP answer, status line and headers included.
  void route(const std::string& path, std::string raw, int delay_ms = 0);
  std::string url(std::string_view path) const;
  const std::filesystem::path& ca_file() const { return ca_file_; }
  int requests() const { return requests_.load(); }

  // An answer with the body, with or without Content-Length (then the end of the
  // connection marks the end of the body).
  static std::string answer(std::string_view body, bool content_length = true, int status = 200,
                            std::string_view extra_headers = "");

 private:
  struct Route {
    std::string raw;
    int delay_ms = 0;
  };
  void serve();
  void handle(int fd);

  void* ctx_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::filesystem::path ca_file_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace tellavor::platform::shell::testing
