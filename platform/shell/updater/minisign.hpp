// minisign (Ed25519) signatures of update files: the public key setting, the
// four-line signature file, and verification of both the prehashed "ED"
// algorithm (BLAKE2b-512 of the file) and the legacy "Ed" one (the file itself),
// with the key id check and the trusted comment's global signature.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tellavor::platform::shell {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"; false for the legacy "Ed"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// The setting: Base64 of the whole public-key file (comment line, key line).
std::expected<MinisignKey, std::string> parse_minisign_key_setting(std::string_view base64_of_file);
// The public-key file itself (two lines), or just its key line.
std::expected<MinisignKey, std::string> parse_minisign_key_file(std::string_view text);
// The signature file's text.
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text);

// Verifies the file at `path`; every failure is an error text.
std::expected<void, std::string> verify_minisign_file(const MinisignKey& key, const MinisignSignature& sig,
                                                      const std::filesystem::path& path);

// Base64 (standard alphabet, padded) decoding; false on malformed text.
bool base64_decode(std::string_view text, std::string& out);

}  // namespace tellavor::platform::shell
