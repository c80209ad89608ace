// SHA-256 compression on the x86 SHA extensions: two rounds per SHA256RNDS2,
// the message schedule by SHA256MSG1/SHA256MSG2. The state is kept as the
// register pair (A,B,E,F) / (C,D,G,H) that the instructions expect.
#include "astronomy/ephemeris_file/sha256/sha256.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tellavor::astronomy::detail {

#if defined(__x86_64__) || defined(__i386__)

#define TELLAVOR_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

namespace {

// Four rounds on the schedule words `w` with round constants `k`.
TELLAVOR_SHA_TARGET inline __attribute__((always_inline)) void rounds(__m128i& state0,
                                                                      __m128i& state1, __m128i w,
                                                                      const std::uint32_t* k) {
  __m128i msg = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(k)));
  state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
  msg = _mm_shuffle_epi32(msg, 0x0E);
  state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
}

// Next four schedule words from the previous sixteen (a oldest, d newest).
TELLAVOR_SHA_TARGET inline __attribute__((always_inline)) __m128i schedule(__m128i a, __m128i b,
                                                                           __m128i c, __m128i d) {
  const __m128i x = _mm_add_epi32(_mm_sha256msg1_epu32(a, b), _mm_alignr_epi8(d, c, 4));
  return _mm_sha256msg2_epu32(x, d);
}

}  // namespace

TELLAVOR_SHA_TARGET void sha256_compress_shani(
    std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
  alignas(16) static constexpr std::uint32_t K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2,
  };
  // Byte order of each 32-bit message word is big-endian.
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));      // D C B A
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));  // H G F E
  tmp = _mm_shuffle_epi32(tmp, 0xB1);                 // C D A B
  state1 = _mm_shuffle_epi32(state1, 0x1B);           // E F G H
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);   // A B E F
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);        // C D G H

  for (std::size_t n = 0; n < count; ++n, blocks += 64) {
    const __m128i save0 = state0;
    const __m128i save1 = state1;
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks)), swap);
    __m128i w1 =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16)), swap);
    __m128i w2 =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 32)), swap);
    __m128i w3 =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 48)), swap);

    rounds(state0, state1, w0, K + 4 * (0));
    rounds(state0, state1, w1, K + 4 * (1));
    rounds(state0, state1, w2, K + 4 * (2));
    rounds(state0, state1, w3, K + 4 * (3));
    for (int g = 4; g < 16; g += 4) {
      w0 = schedule(w0, w1, w2, w3);
      rounds(state0, state1, w0, K + 4 * (g));
      w1 = schedule(w1, w2, w3, w0);
      rounds(state0, state1, w1, K + 4 * (g + 1));
      w2 = schedule(w2, w3, w0, w1);
      rounds(state0, state1, w2, K + 4 * (g + 2));
      w3 = schedule(w3, w0, w1, w2);
      rounds(state0, state1, w3, K + 4 * (g + 3));
    }
    state0 = _mm_add_epi32(state0, save0);
    state1 = _mm_add_epi32(state1, save1);
  }

  tmp = _mm_shuffle_epi32(state0, 0x1B);          // F E B A
  state1 = _mm_shuffle_epi32(state1, 0xB1);       // D C H G
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);    // D C B A
  state1 = _mm_alignr_epi8(state1, tmp, 8);       // H G F E
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

#else

void sha256_compress_shani(std::uint32_t* state, const std::uint8_t* blocks,
                           std::size_t count) noexcept {
  sha256_compress_portable(state, blocks, count);
}

#endif

}  // namespace tellavor::astronomy::detail
