#include "textio/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::uint64_t PlainMask(std::string_view range, std::size_t at,
                        std::size_t width, char a, char b, char c) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < width && at + i < range.size(); ++i) {
    char byte = range[at + i];
    if (byte == a || byte == b || byte == c) {
      mask |= std::uint64_t{1} << i;
    }
  }
  return mask;
}

// Every range length up to 100 and every start in it, over bytes drawn
// mostly from the wanted values, so that masks are dense and sparse.
TEST(ByteScan, MasksEqualAPlainLoop) {
  std::mt19937 random(5);
  const char kBytes[] = {',', '\n', '\r', '\x1a', 'a', '\0', '\xff', ' '};
  for (std::size_t size = 0; size <= 100; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::string text(size, ' ');
      for (char& c : text) {
        c = kBytes[random() % sizeof kBytes];
      }
      for (std::size_t at = 0; at < size; ++at) {
        ASSERT_EQ(MatchMask(text, at, ','),
                  PlainMask(text, at, 16, ',', ',', ','))
            << size << " " << at;
        ASSERT_EQ(MatchMask(text, at, '\n', '\r', '\x1a'),
                  PlainMask(text, at, 16, '\n', '\r', '\x1a'))
            << size << " " << at;
        ASSERT_EQ(MatchMask64(text, at, ','),
                  PlainMask(text, at, 64, ',', ',', ','))
            << size << " " << at;
        ASSERT_EQ(MatchMask64(text, at, '\n', '\r', '\x1a'),
                  PlainMask(text, at, 64, '\n', '\r', '\x1a'))
            << size << " " << at;
      }
    }
  }
}

TEST(ByteScan, LowestSetBit) {
  for (int bit = 0; bit < 64; ++bit) {
    std::uint64_t mask = std::uint64_t{1} << bit;
    EXPECT_EQ(LowestSetBit(mask), bit);
    EXPECT_EQ(LowestSetBit(mask | (mask << 1) | (bit ? 0 : 0x80)), bit);
  }
}

}  // namespace
