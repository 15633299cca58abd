// Looking at sixteen bytes at once: which of them hold one of a few wanted
// values, as a bit mask. Where the compiler offers SSE2 (every x86-64
// target) a few vector compares cover all sixteen; elsewhere a plain loop
// gives the same masks. Nothing is ever read outside the range given.
#ifndef ROSTRIX_TEXTIO_BYTE_SCAN_H_
#define ROSTRIX_TEXTIO_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr std::size_t kScanWidth = 16;

// Bit i is set when p[i] is `a`, `b` or `c`, for the sixteen bytes from p,
// which must all lie inside the caller's range.
#if defined(__SSE2__)
inline unsigned MatchMask16(const char* p, char a, char b, char c) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#else
inline unsigned MatchMask16(const char* p, char a, char b, char c) {
  unsigned mask = 0;
  for (std::size_t i = 0; i < kScanWidth; ++i) {
    if (p[i] == a || p[i] == b || p[i] == c) {
      mask |= 1u << i;
    }
  }
  return mask;
}
#endif

inline unsigned MatchMask16(const char* p, char a) {
  return MatchMask16(p, a, a, a);
}

// Bit i is set when range[at + i] is `a`, `b` or `c`, for the up to sixteen
// bytes from `at` (which lies inside the range) to the range's end.
inline unsigned MatchMask(std::string_view range, std::size_t at, char a,
                          char b, char c) {
  std::size_t size = range.size() - at;
  if (size >= kScanWidth) {
    return MatchMask16(range.data() + at, a, b, c);
  }
  // Near the end: the last sixteen bytes of the range, shifted; or, in a
  // range shorter than that, a copy padded with bytes that are none of the
  // three wanted ones.
  if (range.size() >= kScanWidth) {
    const char* last = range.data() + range.size() - kScanWidth;
    return MatchMask16(last, a, b, c) >> (kScanWidth - size);
  }
  char copy[kScanWidth];
  char pad = static_cast<char>(a + 1);
  while (pad == a || pad == b || pad == c) {
    ++pad;
  }
  std::memset(copy, pad, sizeof copy);
  std::memcpy(copy, range.data() + at, size);
  return MatchMask16(copy, a, b, c);
}

inline unsigned MatchMask(std::string_view range, std::size_t at, char a) {
  return MatchMask(range, at, a, a, a);
}

// The same for the up to 64 bytes from `at`: bit i for range[at + i].
inline std::uint64_t MatchMask64(std::string_view range, std::size_t at, char a,
                                 char b, char c) {
  const char* p = range.data() + at;
  if (range.size() - at >= 4 * kScanWidth) {
    return std::uint64_t{MatchMask16(p, a, b, c)} |
           std::uint64_t{MatchMask16(p + 16, a, b, c)} << 16 |
           std::uint64_t{MatchMask16(p + 32, a, b, c)} << 32 |
           std::uint64_t{MatchMask16(p + 48, a, b, c)} << 48;
  }
  std::uint64_t mask = 0;
  for (std::size_t i = 0; at + i < range.size(); i += kScanWidth) {
    mask |= std::uint64_t{MatchMask(range, at + i, a, b, c)} << i;
  }
  return mask;
}

inline std::uint64_t MatchMask64(std::string_view range, std::size_t at,
                                 char a) {
  return MatchMask64(range, at, a, a, a);
}

// The index of the lowest set bit of `mask`, which is not 0.
inline int LowestSetBit(std::uint64_t mask) {
#if defined(__GNUC__)
  return __builtin_ctzll(mask);
#else
  int i = 0;
  while ((mask & 1u) == 0) {
    mask >>= 1u;
    ++i;
  }
  return i;
#endif
}

#endif  // ROSTRIX_TEXTIO_BYTE_SCAN_H_
