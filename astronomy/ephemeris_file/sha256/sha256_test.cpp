// SHA-256 against the FIPS 180-4 / NIST example vectors, on both backends,
// across the padding boundaries and with arbitrary update splits.
#include "astronomy/ephemeris_file/sha256/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tellavor::astronomy {
namespace {

// Runs the same checks on each backend through the Sha256Test parameter, comparing hex digests
// with fixed vectors and split updates with a one-shot hash. The helpers turn text or a generated
// pattern into bytes, and hex_of() chains sha256() and sha256_hex(). A separate test covers the
// hex formatting without hashing.
std::string hex_of(std::span<const std::uint8_t> bytes, Sha256Backend backend) {
  const auto h = sha256_hex(sha256(bytes, backend));
  return std::string(h.data(), h.size());
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Yields 3, 10, 17 and so on modulo 256. The fixed digests in PaddingBoundaries depend on this
// formula, so changing it invalidates them.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + 3) & 255);
  return v;
}

class Sha256Test : public ::testing::TestWithParam<Sha256Backend> {
 protected:
  // Skipping here keeps the extension run from passing on the portable fallback.
  void SetUp() override {
    if (GetParam() == Sha256Backend::ShaExtensions && !sha256_extensions_available()) {
      GTEST_SKIP() << "this CPU has no SHA extensions";
    }
  }
};

TEST_P(Sha256Test, FipsVectors) {
  const std::string million(1000000, 'a');
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [message, digest] : cases) {
    EXPECT_EQ(hex_of(bytes_of(message), GetParam()), digest) << message.size() << " bytes";
  }
}

// Padding needs at least 9 bytes, so 55 bytes still fit one block while 56 need two; likewise 119
// fit two and 120 need three. Lengths 63 to 65 straddle the block size itself.
TEST_P(Sha256Test, PaddingBoundaries) {
  const std::pair<std::size_t, std::string_view> cases[] = {
      {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
      {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
      {1000, "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371"},
  };
  for (const auto& [n, digest] : cases) {
    EXPECT_EQ(hex_of(pattern(n), GetParam()), digest) << n << " bytes";
  }
}

TEST_P(Sha256Test, SplitUpdatesMatchOneShot) {
  const std::vector<std::uint8_t> data = pattern(5000);
  const Sha256Digest whole = sha256(data, GetParam());
  // The steps reach different paths in update(): 1 and 3 mostly just fill the buffer, 64 bypasses
  // it until the last 8 bytes, and 127 first compresses one block and buffers 63, then completes
  // that block with a single byte.
  for (const std::size_t step : {1u, 3u, 63u, 64u, 65u, 127u, 1000u}) {
    Sha256 h(GetParam());
    // Confirms that the requested backend is in use, not the fallback.
    EXPECT_EQ(h.backend(), GetParam());
    for (std::size_t at = 0; at < data.size(); at += step) {
      h.update(std::span(data).subspan(at, std::min(step, data.size() - at)));
    }
    EXPECT_EQ(h.finish(), whole) << "step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Sha256Test,
                         ::testing::Values(Sha256Backend::Portable, Sha256Backend::ShaExtensions),
                         [](const auto& info) {
                           return info.param == Sha256Backend::Portable ? "Portable"
                                                                        : "ShaExtensions";
                         });

TEST(Sha256Hex, LowercaseInDigestOrder) {
  Sha256Digest d{};
  // The last value is 31 * 8 + 10 = 258, which wraps to 0x02 and so also checks that a leading
  // zero digit is kept.
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 8 + 0x0a);
  const auto h = sha256_hex(d);
  EXPECT_EQ(std::string(h.data(), 8), "0a121a22");
  EXPECT_EQ(std::string(h.data() + 56, 8), "eaf2fa02");
}

}  // namespace
}  // namespace tellavor::astronomy
