// Upper-casing as the program does it everywhere: only the letters a to z
// become A to Z; every other byte value, those above 127 included, stays.
#ifndef ROSTRIX_TEXTIO_ASCII_H_
#define ROSTRIX_TEXTIO_ASCII_H_

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

#include <cstddef>
#include <string_view>

// Whether `a` and `b` are the same text, the letters a to z aside.
constexpr bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) {
      return false;
    }
  }
  return true;
}

#endif  // ROSTRIX_TEXTIO_ASCII_H_
