// minisign verification with libsodium: BLAKE2b-512 (crypto_generichash) for
// prehashed signatures, Ed25519 (crypto_sign_verify_detached) for all checks.
#include "platform/shell/updater/minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tellavor::platform::shell {

namespace {

constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// The returned views point into `text`, which must outlive them. A final newline adds no line, but
// blank lines count: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and an empty line. The
// parsers below rely on exact line counts, so an extra blank line at the end can make them refuse
// a file.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;  // thread-safe, idempotent
  return ready;
}

std::string hex_id(const std::array<std::uint8_t, 8>& id) {
  // minisign prints key ids with the bytes reversed.
  static constexpr char digits[] = "0123456789ABCDEF";
  // Bytes 01 02 03 04 05 06 07 08 become "0807060504030201".
  std::string out;
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += digits[*it >> 4];
    out += digits[*it & 15];
  }
  return out;
}

}  // namespace

bool base64_decode(std::string_view text, std::string& out) {
  if (!sodium_ready()) return false;
  // Room for the largest possible result, with the extra 3 covering a partial last group: 56
  // characters reserve 45 bytes and decode to at most 42. The string is cut to its real length
  // only on success, so callers must not use `out` after a false.
  out.assign(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot decode and reports the
  // place instead of failing. Comparing `end` with the end of the text is therefore what refuses
  // trailing junk, spaces included. Empty text decodes to an empty result and succeeds, so callers
  // check the size themselves.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  out.resize(len);
  return true;
}

std::expected<MinisignKey, std::string> parse_minisign_key_file(std::string_view text) {
  auto lines = lines_of(text);
  std::string_view key_line;
  // Takes either the bare key line or the two-line file with its comment.
  if (lines.size() == 1) {
    key_line = lines[0];
  } else if (lines.size() == 2 && lines[0].starts_with("untrusted comment: ")) {
    key_line = lines[1];
  } else {
    return std::unexpected(std::string("the public key is not a minisign public key file"));
  }
  std::string raw;
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key. The exact size is
  // checked first so that the fixed offsets below stay in bounds.
  if (!base64_decode(key_line, raw) || raw.size() != 42) {
    return std::unexpected(std::string("the public key line is not valid"));
  }
  if (raw[0] != 'E' || raw[1] != 'd') return std::unexpected(std::string("the public key is not an Ed25519 key"));
  MinisignKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.public_key.data(), raw.data() + 10, 32);
  return key;
}

// The setting holds the whole key file in Base64, so the key line inside it is encoded twice. The
// parsed key owns copies of its bytes and does not depend on the local `file`.
std::expected<MinisignKey, std::string> parse_minisign_key_setting(std::string_view base64_of_file) {
  std::string file;
  if (base64_of_file.empty()) return std::unexpected(std::string("no update public key is configured"));
  if (!base64_decode(base64_of_file, file)) return std::unexpected(std::string("the public key setting is not Base64"));
  return parse_minisign_key_file(file);
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment: ") || !lines[2].starts_with(TRUSTED_PREFIX)) {
    return std::unexpected(std::string("the signature is not a minisign signature file"));
  }
  std::string raw;
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
  if (!base64_decode(lines[1], raw) || raw.size() != 74) {
    return std::unexpected(std::string("the signature line is not valid"));
  }
  MinisignSignature sig;
  // Only the case of the second letter differs: "ED" signs the BLAKE2b-512 hash of the file, "Ed"
  // the file's own bytes. verify_minisign_file picks the message to check by this flag.
  if (raw[0] == 'E' && raw[1] == 'D') {
    sig.prehashed = true;
  } else if (raw[0] == 'E' && raw[1] == 'd') {
    sig.prehashed = false;
  } else {
    return std::unexpected(std::string("unknown signature algorithm"));
  }
  std::memcpy(sig.key_id.data(), raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), raw.data() + 10, 64);
  // Kept without its prefix, because the global signature covers just the text after it.
  sig.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
  std::string global;
  if (!base64_decode(lines[3], global) || global.size() != 64) {
    return std::unexpected(std::string("the global signature line is not valid"));
  }
  std::memcpy(sig.global_signature.data(), global.data(), 64);
  return sig;
}

std::expected<void, std::string> verify_minisign_file(const MinisignKey& key, const MinisignSignature& sig,
                                                      const std::filesystem::path& path) {
  if (!sodium_ready()) return std::unexpected(std::string("the signature library cannot start"));
  // Comparing ids gives a clear error for a wrong key; the proof itself comes from the Ed25519
  // checks below.
  if (sig.key_id != key.key_id) {
    return std::unexpected("the update is signed with key " + hex_id(sig.key_id) + ", expected " +
                           hex_id(key.key_id));
  }
  // O_NOFOLLOW refuses a path whose last part is a symbolic link. The type is then checked on the
  // open descriptor, so it describes the same file that is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected("cannot read " + path.string());
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::unexpected("cannot read " + path.string());
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::vector<unsigned char> digest;
  const unsigned char* message = nullptr;
  std::size_t message_size = 0;
  void* mapped = MAP_FAILED;
  if (sig.prehashed) {
    crypto_generichash_state state;
    // No key and the full 64-byte output, as the signer's hash must be reproduced exactly. Reading
    // in 64 KiB pieces keeps memory use the same for any file size.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
      ssize_t n = ::read(fd, buf.data(), buf.size());
      // A read interrupted by a signal is retried. Short reads need no care, since the hash takes
      // pieces of any length.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::unexpected("cannot read " + path.string());
      }
      if (n == 0) break;
      crypto_generichash_update(&state, buf.data(), static_cast<unsigned long long>(n));
    }
    digest.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, digest.data(), digest.size());
    message = digest.data();
    message_size = digest.size();
  } else if (size > 0) {
    // The legacy form signs the file itself: map it rather than copy it, so a
    // large update costs page cache, not the program's own memory.
    mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return std::unexpected("cannot read " + path.string());
    }
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    message = static_cast<const unsigned char*>(mapped);
    message_size = size;
  } else {
    // mmap refuses a length of zero, so an empty file is checked as a zero-length message with a
    // valid pointer.
    static const unsigned char nothing = 0;
    message = &nothing;
  }
  ::close(fd);
  // The mapping outlives the closed descriptor, but must stay until this check has read it. The
  // result is stored first so that the unmapping happens on both outcomes.
  const bool matches =
      crypto_sign_verify_detached(sig.signature.data(), message, message_size, key.public_key.data()) == 0;
  if (mapped != MAP_FAILED) ::munmap(mapped, size);
  if (!matches) {
    return std::unexpected(std::string("the update's signature does not match"));
  }
  // The second signature covers the 64 signature bytes followed by the trusted comment, so a
  // 20-byte comment makes an 84-byte message. This ties the comment to this very signature; a
  // caller should rely on trusted_comment only after this function succeeds.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.public_key.data()) !=
      0) {
    return std::unexpected(std::string("the signature's trusted comment does not match"));
  }
  return {};
}

}  // namespace tellavor::platform::shell
