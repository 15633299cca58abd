/*
 * Checks the report line against fixed cases: numbers of one to three digits right-aligned, places
 * padded with zeros to eight upper-case hex digits.
 */
#include "textio/io_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatRunTimeError, FillsTheTemplate) {
  struct Case {
    int number;
    std::uint32_t place;
    const char* line;
  } cases[] = {
      {0, 0, "Runtime error   0 at 00000000"},
      {5, 0x00401060, "Runtime error   5 at 00401060"},
      {32, 0xABCDEF, "Runtime error  32 at 00ABCDEF"},
      {203, 0xFFFFFFFF, "Runtime error 203 at FFFFFFFF"},
      {255, 0x1, "Runtime error 255 at 00000001"},
  };
  for (const Case& c : cases) {
    // Exactly 29 bytes with no terminator, so the string is built with an explicit length.
    char line[29];
    FormatRunTimeError(c.number, c.place, line);
    EXPECT_EQ(std::string(line, 29), c.line);
  }
}

}  // namespace
