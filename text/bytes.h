// Byte work every line goes through, without a branch or a library call per byte: where a
// line read stops (CR, NUL, end-of-file byte), which bytes are field bytes (above 0x20) and
// blanks, as bit masks (sixteen bytes at a time with SSE2, eight elsewhere), and the copy
// of a short run of bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace penmap::text::bytes {

inline constexpr char kEndOfFile = '\x1a';

// The eight bytes at p as one word, the first byte lowest.
inline std::uint64_t load8(const char* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  }
  return v;
}

// The high bit of each byte of v (all other bits clear) as bits 0..7.
inline std::uint64_t gather8(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080u) >> 56;
}

inline constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;

// High bit of each byte of v that is zero. Exact per byte: the low seven bits plus 0x7F
// reach the high bit without a carry into the next byte.
inline std::uint64_t zero_bytes8(std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v) & kHigh; }

// High bit of each byte of v above 0x20, exact the same way.
inline std::uint64_t field_bytes8(std::uint64_t v) {
  return (((v & kLow7) + kOnes * 0x5f) | v) & kHigh;
}

struct Masks {
  std::uint64_t field = 0;  // bit i: byte i is above 0x20
  std::uint64_t blank = 0;  // bit i: byte i is 0x20
};

#if defined(__SSE2__)
inline void classify16(const char* p, std::uint64_t& field, std::uint64_t& blank) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned "above 0x20" as a signed compare with the sign bits flipped.
  const __m128i flipped = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
  field = static_cast<std::uint16_t>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(flipped, _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80)))));
  blank = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
}
#endif

// The masks of the n bytes at p (n <= 64). before: how many bytes in front of p may be
// read too, so that a short rest is read as the last bytes of a full word.
inline Masks classify(const char* p, std::size_t n, std::size_t before) {
  Masks m;
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kWord = 16;
  std::uint64_t field, blank;
  for (; i + kWord <= n; i += kWord) {
    classify16(p + i, field, blank);
    m.field |= field << i;
    m.blank |= blank << i;
  }
  if (i == n) return m;
  if (n + before >= kWord) {
    const std::size_t shift = kWord - (n - i);
    classify16(p + n - kWord, field, blank);
    m.field |= (field >> shift) << i;
    m.blank |= (blank >> shift) << i;
    return m;
  }
#else
  constexpr std::size_t kWord = 8;
  for (; i + kWord <= n; i += kWord) {
    const std::uint64_t v = load8(p + i);
    m.field |= gather8(field_bytes8(v)) << i;
    m.blank |= gather8(zero_bytes8(v ^ (kOnes * ' '))) << i;
  }
  if (i == n) return m;
  if (n + before >= kWord) {
    const std::size_t shift = kWord - (n - i);
    const std::uint64_t v = load8(p + n - kWord);
    m.field |= (gather8(field_bytes8(v)) >> shift) << i;
    m.blank |= (gather8(zero_bytes8(v ^ (kOnes * ' '))) >> shift) << i;
    return m;
  }
#endif
  for (; i < n; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    m.field |= static_cast<std::uint64_t>(b > 0x20) << i;
    m.blank |= static_cast<std::uint64_t>(b == 0x20) << i;
  }
  return m;
}

// The masks of the 64 bytes at p, for a caller that may read that far.
// REQUIRES: the 64 bytes at p can be read.
inline Masks classify64(const char* p) {
#if defined(__SSE2__)
  // The bytes of 0x20 or below, as a signed compare with the sign bits flipped; the field
  // bytes are the others.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i above_blank = _mm_set1_epi8(static_cast<char>(0x21 ^ 0x80));
  const __m128i blank = _mm_set1_epi8(' ');
  std::uint64_t low = 0, blanks = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto mask = [](__m128i bytes) {
      return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(bytes))};
    };
    low |= mask(_mm_cmplt_epi8(_mm_xor_si128(v, flip), above_blank)) << (16 * k);
    blanks |= mask(_mm_cmpeq_epi8(v, blank)) << (16 * k);
  }
  return Masks{.field = ~low, .blank = blanks};
#else
  Masks m;
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t v = load8(p + 8 * k);
    m.field |= gather8(field_bytes8(v)) << (8 * k);
    m.blank |= gather8(zero_bytes8(v ^ (kOnes * ' '))) << (8 * k);
  }
  return m;
#endif
}

// The first CR, NUL or end-of-file byte among the 64 bytes at p whose masks are m, or 64.
// Those bytes are neither field bytes nor blanks; the few other such bytes of a line (its
// TABs) are passed over one by one.
inline std::size_t line_stop64(const char* p, const Masks& m) {
  constexpr std::uint32_t kStops = 1u << 0 | 1u << '\r' | 1u << kEndOfFile;
  for (std::uint64_t others = ~(m.field | m.blank); others != 0; others &= others - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(others));
    // Below 0x20, as it is neither a field byte nor a blank.
    if ((kStops >> static_cast<unsigned char>(p[i])) & 1u) return i;
  }
  return 64;
}

// Copies the n bytes at from to p and returns p + n, for runs of at most 64 bytes: a few
// word moves (overlapping in the middle or at the end) where a call of memcpy would cost
// more than the copy.
[[gnu::always_inline]] inline char* copy_short(char* p, const char* from, std::size_t n) {
  if (n >= 32) {
    std::memcpy(p, from, 16);
    std::memcpy(p + 16, from + 16, 16);
    std::memcpy(p + n - 32, from + n - 32, 16);
    std::memcpy(p + n - 16, from + n - 16, 16);
  } else if (n >= 16) {
    std::memcpy(p, from, 16);
    std::memcpy(p + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(p, from, 8);
    std::memcpy(p + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(p, from, 4);
    std::memcpy(p + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    p[0] = from[0];
    p[n / 2] = from[n / 2];
    p[n - 1] = from[n - 1];
  }
  return p + n;
}

// The same for runs of any length.
[[gnu::always_inline]] inline char* copy(char* p, const char* from, std::size_t n) {
  if (n <= 64) return copy_short(p, from, n);
  std::memcpy(p, from, n);
  return p + n;
}

// High bit of each byte of the word v that is a CR, a NUL or an end-of-file byte.
inline std::uint64_t line_stops8(std::uint64_t v) {
  return zero_bytes8(v) | zero_bytes8(v ^ (kOnes * '\r')) | zero_bytes8(v ^ (kOnes * kEndOfFile));
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 bytes at p is a CR, a NUL or an end-of-file byte.
inline std::uint32_t line_stops16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfFile)));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(hit));
}
#endif

// Bit i set where byte i of the 64 bytes at p is a CR, a NUL or an end-of-file byte.
inline std::uint64_t line_stops64(const char* p) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) bits |= std::uint64_t{line_stops16(p + 16 * k)} << (16 * k);
#else
  for (int k = 0; k < 8; ++k) bits |= gather8(line_stops8(load8(p + 8 * k))) << (8 * k);
#endif
  return bits;
}

// The same for the n < 64 bytes at p, bits n and above clear.
inline std::uint64_t line_stops_short(const char* p, std::size_t n) {
  char word[64];
  std::memset(word, 'x', sizeof word);
  std::memcpy(word, p, n);
  return line_stops64(word) & ((std::uint64_t{1} << n) - 1);
}

// The first CR, NUL or end-of-file byte of the n bytes at p, or n.
inline std::size_t line_stop(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Thirty-two bytes a round: most lines end in their second round.
  for (; i + 32 <= n; i += 32) {
    const std::uint32_t bits = line_stops16(p + i) | line_stops16(p + i + 16) << 16;
    if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
  }
  if (i + 16 <= n) {
    const std::uint32_t bits = line_stops16(p + i);
    if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
    i += 16;
  }
#endif
  // In each word the lowest byte flagged is a true match: the flags are exact per byte.
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t hit = line_stops8(load8(p + i));
    if (hit != 0) return i + static_cast<std::size_t>(std::countr_zero(hit) / 8);
  }
  while (i < n && p[i] != '\r' && p[i] != '\0' && p[i] != kEndOfFile) ++i;
  return i;
}

}  // namespace penmap::text::bytes
