// SHA-256 (FIPS 180-4) over byte ranges: a portable implementation and one
// on the x86 SHA extensions, chosen at run time by what the CPU offers.
// Used to verify the compact ephemeris file and to identify source kernels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tellavor::astronomy {

using Sha256Digest = std::array<std::uint8_t, 32>;

enum class Sha256Backend {
  Portable,       // plain C++
  ShaExtensions,  // x86 SHA-NI (SHA256RNDS2, SHA256MSG1/2)
};

// True when this CPU has the SHA extensions (and SSSE3, SSE4.1).
bool sha256_extensions_available() noexcept;
// The fastest backend this CPU can run.
Sha256Backend sha256_best_backend() noexcept;

// Incremental hasher. A backend the CPU cannot run falls back to Portable.
class Sha256 {
 public:
  explicit Sha256(Sha256Backend backend = sha256_best_backend()) noexcept;
  void update(std::span<const std::uint8_t> bytes) noexcept;
  Sha256Digest finish() noexcept;  // the hasher is spent afterwards
  Sha256Backend backend() const noexcept { return backend_; }

 private:
  void compress(const std::uint8_t* blocks, std::size_t count) noexcept;

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes
  Sha256Backend backend_;
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes,
                    Sha256Backend backend = sha256_best_backend()) noexcept;

// The digest as 64 lowercase hexadecimal characters, in digest order.
std::array<char, 64> sha256_hex(const Sha256Digest& digest) noexcept;

namespace detail {
void sha256_compress_portable(std::uint32_t* state, const std::uint8_t* blocks,
                              std::size_t count) noexcept;
void sha256_compress_shani(std::uint32_t* state, const std::uint8_t* blocks,
                           std::size_t count) noexcept;
}  // namespace detail

}  // namespace tellavor::astronomy
