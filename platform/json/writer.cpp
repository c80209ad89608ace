// Compact JSON writer. The shortest digits come from std::to_chars in
// scientific form (which guarantees round-trip with the fewest digits); the
// plain or exponent layout is then chosen here by the value's magnitude.
#include "platform/json/writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tellavor::platform::json {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

}  // namespace

void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // Shortest scientific form: [-]d[.ddd]e(+|-)XX
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  std::string_view exp_text = sci.substr(e_pos + 1);
  int exponent = 0;
  {
    std::string_view t = exp_text;
    bool exp_neg = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
      exp_neg = t.front() == '-';
      t.remove_prefix(1);
    }
    std::from_chars(t.data(), t.data() + t.size(), exponent);
    if (exp_neg) exponent = -exponent;
  }
  // Significant digits without the point.
  char digits[32];
  std::size_t n = 0;
  for (char c : mantissa) {
    if (c != '.') digits[n++] = c;
  }
  std::string_view d(digits, n);

  if (negative) out += '-';
  const double mag = std::fabs(v);
  const bool exponent_form = (mag != 0.0 && mag < 1e-5) || mag >= 1e16;
  if (exponent_form) {
    out += d[0];
    if (n > 1) {
      out += '.';
      out.append(d.substr(1));
    }
    out += 'e';
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, exponent);
    out.append(eb, er.ptr);
    return;
  }
  const int last = static_cast<int>(n) - 1;  // exponent of the last digit is exponent - last
  if (exponent >= last) {
    out.append(d);
    out.append(static_cast<std::size_t>(exponent - last), '0');
    out += ".0";
  } else if (exponent >= 0) {
    out.append(d.substr(0, static_cast<std::size_t>(exponent) + 1));
    out += '.';
    out.append(d.substr(static_cast<std::size_t>(exponent) + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(d);
  }
}

namespace {

// The letter after the reverse solidus for each byte that needs an escape
// ('u' for the \u00XX form), zero for a byte copied as it is.
constexpr std::array<char, 256> ESCAPE_LETTER = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  return t;
}();

// The escape of a byte that needs one, written at `to`; returns its end.
inline char* write_escape(char* to, unsigned char c) {
  const char letter = ESCAPE_LETTER[c];
  to[0] = '\\';
  to[1] = letter;
  if (letter != 'u') return to + 2;
  const char tail[4] = {'0', '0', HEX_DIGITS[c >> 4], HEX_DIGITS[c & 0xF]};
  std::memcpy(to + 2, tail, sizeof tail);
  return to + 6;
}

bool needs_escape(unsigned char c) { return ESCAPE_LETTER[c] != 0; }

#if defined(__SSE2__)
// 0xff in each byte of the 16 at p that needs an escape; `controls` gets 0xff
// in the bytes below 0x20 alone.
__m128i escape_bytes(const char* p, __m128i& controls) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned v < 0x20 exactly when max(v, 0x1f) == 0x1f.
  controls = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  return _mm_or_si128(controls, _mm_or_si128(quote, backslash));
}
#endif

// At most how many bytes the escaped text of `s` takes (without the quotes):
// one more per quotation mark or reverse solidus, five more per control byte.
std::size_t escaped_bound(std::string_view s) {
  std::size_t n = s.size(), i = 0;
#if defined(__SSE2__)
  // Per byte 1 for an escape plus 4 for a control byte, summed by lanes.
  __m128i sum = _mm_setzero_si128();
  for (; i + 16 <= s.size(); i += 16) {
    __m128i controls;
    const __m128i all = escape_bytes(s.data() + i, controls);
    const __m128i extra =
        _mm_add_epi8(_mm_and_si128(all, _mm_set1_epi8(1)), _mm_and_si128(controls, _mm_set1_epi8(4)));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(extra, _mm_setzero_si128()));
  }
  n += static_cast<std::size_t>(_mm_cvtsi128_si64(sum)) +
       static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
#endif
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    n += c < 0x20 ? 5 : needs_escape(c) ? 1 : 0;
  }
  return n;
}

// Writes the escaped text of `s` at `to`, which has room for escaped_bound
// bytes; returns its end. Plain bytes go sixteen at a time.
char* write_escaped(char* to, std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  // Blocks of sixteen while 32 bytes are left, so that a sixteen-byte load from
  // anywhere in the block stays inside `s`; each of those bytes writes at
  // least one, so a sixteen-byte store stays inside the room. The escapes of a
  // block are found from its one mask, so no block waits for the one before.
  while (end - p >= 32) {
    __m128i controls;
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(escape_bytes(p, controls)));
    const char* plain = p;
    while (mask != 0) {
      const char* at = p + std::countr_zero(mask);
      std::memcpy(to, plain, 16);  // the bytes up to `at` are the ones that count
      to = write_escape(to + (at - plain), static_cast<unsigned char>(*at));
      plain = at + 1;
      mask &= mask - 1;
    }
    p += 16;
    std::memcpy(to, plain, 16);
    to += p - plain;
  }
#endif
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (needs_escape(c)) {
      to = write_escape(to, c);
    } else {
      *to++ = *p;
    }
  }
  return to;
}

}  // namespace

void append_string(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  const std::size_t bound = escaped_bound(utf8) + 2;
  out.resize_and_overwrite(start + bound, [&](char* buf, std::size_t) {
    char* to = buf + start;
    *to++ = '"';
    to = write_escaped(to, utf8);
    *to++ = '"';
    return static_cast<std::size_t>(to - buf);
  });
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
  } else if (need_comma_) {
    out_ += ',';
  }
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_object() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

Writer& Writer::key(std::string_view k) {
  if (need_comma_) out_ += ',';
  append_string(out_, k);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view s) {
  before_value();
  append_string(out_, s);
  need_comma_ = true;
  return *this;
}

Writer& Writer::number(double v) {
  before_value();
  append_number(out_, v);
  need_comma_ = true;
  return *this;
}

Writer& Writer::integer(std::int64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  need_comma_ = true;
  return *this;
}

Writer& Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  need_comma_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  need_comma_ = true;
  return *this;
}

Writer& Writer::raw(std::string_view json) {
  before_value();
  out_.append(json);
  need_comma_ = true;
  return *this;
}

void Writer::reserve(std::size_t bytes) { out_.reserve(bytes); }

std::string Writer::take() {
  std::string result = std::move(out_);
  out_.clear();
  need_comma_ = false;
  after_key_ = false;
  return result;
}

}  // namespace tellavor::platform::json
