// Upper-casing as the program does it everywhere: only the letters a to z
// become A to Z; every other byte value, those above 127 included, stays.
#ifndef ROSTRIX_TEXTIO_ASCII_H_
#define ROSTRIX_TEXTIO_ASCII_H_

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

#endif  // ROSTRIX_TEXTIO_ASCII_H_
