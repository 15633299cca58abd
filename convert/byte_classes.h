// A table that gives each byte value a set of class bits, and the classes of
// all bytes of a text: what the check asks of a member or a description in
// one pass (a TAB, a control byte, a quote; a byte no address holds, an @).
#ifndef ROSTRIX_CONVERT_BYTE_CLASSES_H_
#define ROSTRIX_CONVERT_BYTE_CLASSES_H_

#include <cstddef>
#include <string_view>

struct ByteClasses {
  unsigned char of[256];
};

// The class bits of all bytes of `text` together. Four bytes a step in two
// chains, so that the table's answers overlap.
inline unsigned ClassesOf(const ByteClasses& classes, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  unsigned even = 0;
  unsigned odd = 0;
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    even |= classes.of[p[i]] | classes.of[p[i + 2]];
    odd |= classes.of[p[i + 1]] | classes.of[p[i + 3]];
  }
  for (; i < size; ++i) {
    even |= classes.of[p[i]];
  }
  return even | odd;
}

#endif  // ROSTRIX_CONVERT_BYTE_CLASSES_H_
