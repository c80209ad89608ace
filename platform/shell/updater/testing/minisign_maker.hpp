// Test helper: a throwaway minisign key made with libsodium, and signature
// files for any bytes, prehashed ("ED") or legacy ("Ed").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tellavor::platform::shell::testing {

class MinisignMaker {
 public:
  MinisignMaker();

  // Base64 of the two-line public-key file (the updater's setting).
  std::string key_setting() const;
  // The signature file's text for `data`.
  std::string sign(std::string_view data, bool prehashed = true,
                   std::string_view trusted_comment = "timestamp:1767225600\tfile:update") const;

  std::array<std::uint8_t, 8> key_id{};

 private:
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> secret_key_{};
};

std::string base64(std::string_view bytes);

}  // namespace tellavor::platform::shell::testing
