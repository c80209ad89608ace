// OpenSSL-backed test server: one connection at a time, HTTP/1.1 with
// "Connection: close". The certificate is self-signed for 127.0.0.1 and localhost.
#include "platform/shell/updater/testing/tls_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace tellavor::platform::shell::testing {

namespace {

// Serves fixed answers over TLS on a loopback port from one background thread. The constructor
// makes the certificate, writes it to a file for clients to trust, opens the listener and then
// starts serve, which passes each accepted connection to handle. Tests add answers with route
// while the thread runs, so the route table is guarded by a mutex, and the stop flag and request
// counter are atomic.
void add_ext(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  // The certificate takes a copy, so our extension is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

TlsServer::TlsServer() {
  std::signal(SIGPIPE, SIG_IGN);  // a client that gave up must not end the test
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Validity starts a minute in the past, so a small clock difference does not make the
  // certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  // CA:TRUE lets this one certificate be both the server's own and the trust anchor in the
  // client's CA file.
  add_ext(cert, NID_basic_constraints, "critical,CA:TRUE");
  // url() uses the numeric address, which clients match against an IP entry, not against a DNS
  // name.
  add_ext(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  // Signing comes last because the signature covers all the fields and extensions set above.
  X509_sign(cert, key, EVP_sha256());

  ca_file_ = std::filesystem::temp_directory_path() /
             ("tellavor-test-ca-" + std::to_string(::getpid()) + "-" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem");
  FILE* f = std::fopen(ca_file_.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, key);
  // The context holds its own references to the certificate and key, so ours can go.
  X509_free(cert);
  EVP_PKEY_free(key);
  ctx_ = ctx;

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname reads it back for url().
  addr.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0) {
    throw std::runtime_error("cannot listen on the loopback interface");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The thread starts last, since it uses the context and the listener at once.
  thread_ = std::thread([this] { serve(); });
}

TlsServer::~TlsServer() {
  // The flag has to be set before the join, or the loop would not end. The listener and the
  // context are released only after it, as the thread uses both.
  stop_ = true;
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
  std::error_code ec;
  std::filesystem::remove(ca_file_, ec);
}

void TlsServer::route(const std::string& path, std::string raw, int delay_ms) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{std::move(raw), delay_ms};
}

std::string TlsServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TlsServer::answer(std::string_view body, bool content_length, int status,
                              std::string_view extra_headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n";
  out += "Connection: close\r\n";
  if (content_length) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Extra headers are inserted as they are, so each must bring its own line end; the empty line
  // after them closes the header block.
  out += extra_headers;
  out += "\r\n";
  out += body;
  return out;
}

void TlsServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms limit makes an idle server look at the stop flag regularly.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void TlsServer::handle(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) == 1) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    // Counted before the answer goes out, so a client that has its answer finds its request in the
    // count. A request that broke off counts too.
    ++requests_;
    std::string path;
    auto sp = request.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so 6 - 3 - 1 = 2 characters are taken from
    // position 4: "/a".
    if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    Route r{answer("not found", true, 404), 0};
    {
      // The route is copied under the lock, so the delay and the write below do not block route().
      std::lock_guard lock(mutex_);
      if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delay_ms);
    // The delay is slept in short slices so that stopping the server cuts it short.
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!stop_) {
      SSL_write(ssl, r.raw.data(), static_cast<int>(r.raw.size()));
      SSL_shutdown(ssl);
    }
  }
  // SSL_set_fd leaves the socket in the caller's hands, so this does not close it; serve does.
  SSL_free(ssl);
  // A failed handshake leaves entries in this thread's error queue, which could confuse the next
  // connection.
  ERR_clear_error();
}

}  // namespace tellavor::platform::shell::testing
