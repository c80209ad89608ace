// minisign verification with libsodium: BLAKE2b-512 (crypto_generichash) for
// prehashed signatures, Ed25519 (crypto_sign_verify_detached) for all checks.
#include "platform/shell/updater/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace tellavor::platform::shell {

namespace {

constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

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
  out.assign(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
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
  if (lines.size() == 1) {
    key_line = lines[0];
  } else if (lines.size() == 2 && lines[0].starts_with("untrusted comment: ")) {
    key_line = lines[1];
  } else {
    return std::unexpected(std::string("the public key is not a minisign public key file"));
  }
  std::string raw;
  if (!base64_decode(key_line, raw) || raw.size() != 42) {
    return std::unexpected(std::string("the public key line is not valid"));
  }
  if (raw[0] != 'E' || raw[1] != 'd') return std::unexpected(std::string("the public key is not an Ed25519 key"));
  MinisignKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.public_key.data(), raw.data() + 10, 32);
  return key;
}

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
  if (!base64_decode(lines[1], raw) || raw.size() != 74) {
    return std::unexpected(std::string("the signature line is not valid"));
  }
  MinisignSignature sig;
  if (raw[0] == 'E' && raw[1] == 'D') {
    sig.prehashed = true;
  } else if (raw[0] == 'E' && raw[1] == 'd') {
    sig.prehashed = false;
  } else {
    return std::unexpected(std::string("unknown signature algorithm"));
  }
  std::memcpy(sig.key_id.data(), raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), raw.data() + 10, 64);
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
  if (sig.key_id != key.key_id) {
    return std::unexpected("the update is signed with key " + hex_id(sig.key_id) + ", expected " +
                           hex_id(key.key_id));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  std::vector<unsigned char> message;
  if (sig.prehashed) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buf(1 << 16);
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buf.data()),
                                static_cast<unsigned long long>(in.gcount()));
    }
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, message.data(), message.size());
  } else {
    message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  if (crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(), key.public_key.data()) != 0) {
    return std::unexpected(std::string("the update's signature does not match"));
  }
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.public_key.data()) !=
      0) {
    return std::unexpected(std::string("the signature's trusted comment does not match"));
  }
  return {};
}

}  // namespace tellavor::platform::shell
