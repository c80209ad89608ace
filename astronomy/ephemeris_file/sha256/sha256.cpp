// SHA-256 message padding, the portable compression function (FIPS 180-4,
// section 6.2) and the run-time choice of the compression backend.
#include "astronomy/ephemeris_file/sha256/sha256.hpp"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tellavor::astronomy {
namespace {

// Turns a byte stream into a SHA-256 digest: update() gathers input into 64-byte blocks,
// compress() folds them into state_ through the backend fixed at construction, and finish() pads
// the tail and writes state_ out as bytes. finish() must come last, because it sends its padding
// through update() and does not reset state_. The cached CPU probe serves both the default backend
// choice and the constructor's fallback, and sha256() wraps one whole pass.
constexpr std::array<std::uint32_t, 8> INITIAL_STATE{
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// CPUID leaf 1 reports SSSE3 and SSE4.1 in ECX, and leaf 7 subleaf 0 reports SHA in EBX. A CPU
// without either leaf counts as having no extensions.
bool detect_extensions() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = (c & (1u << 9)) != 0;
  const bool sse41 = (c & (1u << 19)) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = (b & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
#else
  return false;
#endif
}

}  // namespace

namespace detail {

// The x86 backend holds its own 16-byte-aligned copy of this table, so the two must stay
// identical.
constexpr std::array<std::uint32_t, 64> SHA256_K{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void sha256_compress_portable(std::uint32_t* state, const std::uint8_t* blocks,
                              std::size_t count) noexcept {
  using std::rotr;
  for (std::size_t n = 0; n < count; ++n, blocks += 64) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
      const std::uint8_t* p = blocks + 4 * t;
      // Assembling the word from bytes gives big-endian order on any host and needs no alignment.
      // The padded message "abc" starts with w[0] = 0x61626380.
      w[t] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
             (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    }
    for (int t = 16; t < 64; ++t) {
      const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
      const std::uint32_t big1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
      const std::uint32_t ch = (e & f) ^ (~e & g);
      const std::uint32_t t1 = h + big1 + ch + SHA256_K[static_cast<std::size_t>(t)] + w[t];
      const std::uint32_t big0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
      const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t t2 = big0 + maj;
      // The shift runs from h down to a so that each variable is read before it is overwritten; e
      // takes the old d, which is replaced just after.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // Adding the block's result to the previous state, modulo 2^32, chains the blocks together.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
  }
}

}  // namespace detail

bool sha256_extensions_available() noexcept {
  // The static local runs CPUID once, and its initialisation is thread-safe.
  static const bool available = detect_extensions();
  return available;
}

Sha256Backend sha256_best_backend() noexcept {
  return sha256_extensions_available() ? Sha256Backend::ShaExtensions : Sha256Backend::Portable;
}

Sha256::Sha256(Sha256Backend backend) noexcept
    : state_(INITIAL_STATE),
      backend_(backend == Sha256Backend::ShaExtensions && !sha256_extensions_available()
                   ? Sha256Backend::Portable
                   : backend) {}

void Sha256::compress(const std::uint8_t* blocks, std::size_t count) noexcept {
  if (backend_ == Sha256Backend::ShaExtensions) {
    detail::sha256_compress_shani(state_.data(), blocks, count);
  } else {
    detail::sha256_compress_portable(state_.data(), blocks, count);
  }
}

// Between calls buffered_ stays in 0..63 and state_ covers all earlier full blocks. With 10 bytes
// buffered, an update of 100 takes 54 to complete a block and leaves 46 buffered.
void Sha256::update(std::span<const std::uint8_t> bytes) noexcept {
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  length_ += n;
  if (buffered_ > 0) {
    const std::size_t take = std::min(n, 64 - buffered_);
    std::memcpy(buffer_.data() + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    // Still short of a block means the input is used up, so the bytes wait for the next call.
    if (buffered_ < 64) return;
    compress(buffer_.data(), 1);
    buffered_ = 0;
  }
  // Whole blocks are compressed straight from the caller's memory, without passing through
  // buffer_.
  if (n >= 64) {
    compress(p, n / 64);
    p += n / 64 * 64;
    n %= 64;
  }
  if (n > 0) {
    std::memcpy(buffer_.data(), p, n);
    buffered_ = n;
  }
}

Sha256Digest Sha256::finish() noexcept {
  // Taken before the padding goes through update(), which would add the padding to length_.
  const std::uint64_t bits = length_ * 8;
  std::array<std::uint8_t, 72> pad{};
  pad[0] = 0x80;
  // Counts the 0x80 byte too, and is the offset of the 8-byte length. With 55 bytes buffered it is
  // 1, filling one block (55 + 1 + 8 = 64); with 56 it is 64, filling two (56 + 64 + 8 = 128) and
  // using all 72 bytes of pad.
  const std::size_t zeros = (buffered_ < 56 ? 56 - buffered_ : 120 - buffered_);
  for (int i = 0; i < 8; ++i) pad[zeros + static_cast<std::size_t>(i)] =
      static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  const std::uint64_t keep = length_;
  // The padded total is a multiple of 64, so this leaves nothing buffered and state_ final.
  update(std::span(pad.data(), zeros + 8));
  length_ = keep;
  Sha256Digest out{};
  for (std::size_t i = 0; i < 8; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(state_[i] >> 24);
    out[4 * i + 1] = static_cast<std::uint8_t>(state_[i] >> 16);
    out[4 * i + 2] = static_cast<std::uint8_t>(state_[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(state_[i]);
  }
  return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes, Sha256Backend backend) noexcept {
  Sha256 h(backend);
  h.update(bytes);
  return h.finish();
}

// The result has no terminating NUL, so callers must pass the length along.
std::array<char, 64> sha256_hex(const Sha256Digest& digest) noexcept {
  static constexpr char HEX[] = "0123456789abcdef";
  std::array<char, 64> out{};
  for (std::size_t i = 0; i < 32; ++i) {
    out[2 * i] = HEX[digest[i] >> 4];
    out[2 * i + 1] = HEX[digest[i] & 0x0f];
  }
  return out;
}

}  // namespace tellavor::astronomy
