// Finding the first of three byte values in a range, for the line reader,
// which looks for LF, CR and 0x1A in one pass. Where the compiler offers
// SSE2 (every x86-64 target) 64 bytes are compared a step, sixteen at a
// time; elsewhere (the 32-bit Windows build) a plain loop does the same; the
// plain loop is built and tested on every target. Nothing outside the range
// is read.
#ifndef ROSTRIX_TEXTIO_BYTE_SCAN_H_
#define ROSTRIX_TEXTIO_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The offset of the first byte of [p, p + size) that is `a`, `b` or `c`;
// `size` when there is none. A byte at a time.
inline std::size_t FindFirstOfPlain(const char* p, std::size_t size, char a,
                                    char b, char c) {
  std::size_t i = 0;
  while (i < size && p[i] != a && p[i] != b && p[i] != c) {
    ++i;
  }
  return i;
}

#if defined(__SSE2__)
// Where in the sixteen bytes at `p` a byte is `a`, `b` or `c`: bit k for
// byte k.
inline unsigned HitsIn16(const char* p, __m128i a, __m128i b, __m128i c) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b)),
      _mm_cmpeq_epi8(bytes, c));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// The same, 64 bytes a step, so that a typical line is searched in one
// step and one branch; the last few bytes a byte at a time.
inline std::size_t FindFirstOfSse2(const char* p, std::size_t size, char a,
                                   char b, char c) {
  const __m128i want_a = _mm_set1_epi8(a);
  const __m128i want_b = _mm_set1_epi8(b);
  const __m128i want_c = _mm_set1_epi8(c);
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    std::uint64_t hits =
        HitsIn16(p + i, want_a, want_b, want_c) |
        std::uint64_t{HitsIn16(p + i + 16, want_a, want_b, want_c)} << 16 |
        std::uint64_t{HitsIn16(p + i + 32, want_a, want_b, want_c)} << 32 |
        std::uint64_t{HitsIn16(p + i + 48, want_a, want_b, want_c)} << 48;
    if (hits != 0) {
      return i + static_cast<std::size_t>(__builtin_ctzll(hits));
    }
  }
  return i + FindFirstOfPlain(p + i, size - i, a, b, c);
}
#endif

// The one the reader uses: the vector search where there is one.
inline std::size_t FindFirstOf(const char* p, std::size_t size, char a, char b,
                               char c) {
#if defined(__SSE2__)
  return FindFirstOfSse2(p, size, a, b, c);
#else
  return FindFirstOfPlain(p, size, a, b, c);
#endif
}

#endif  // ROSTRIX_TEXTIO_BYTE_SCAN_H_
