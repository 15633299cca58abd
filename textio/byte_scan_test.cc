#include "textio/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

namespace {

using Find = std::size_t (*)(const char*, std::size_t, char, char, char);

// Every range length up to 160 (two whole 64-byte steps and a tail) and
// every start in it, over bytes drawn mostly from the wanted values, so that
// hits come dense and sparse. Each range is an exactly sized copy, so that a
// read past its end shows under AddressSanitizer.
void ExpectFindsAsFindFirstOf(Find find) {
  std::mt19937 random(5);
  const char kBytes[] = {'\n', '\r', '\x1a', 'a', '\0', '\xff', ' ', ','};
  for (std::size_t size = 0; size <= 160; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::string text(size, ' ');
      for (char& c : text) {
        // Sparse hits in half the rounds: long runs without a wanted byte.
        bool sparse = round % 2 == 0 && random() % 40 != 0;
        c = sparse ? 'a' : kBytes[random() % sizeof kBytes];
      }
      for (std::size_t at = 0; at <= size; ++at) {
        std::string range = text.substr(at);
        std::size_t expected =
            std::min(std::string_view(range).find_first_of("\n\r\x1a", 0, 3),
                     range.size());
        ASSERT_EQ(find(range.data(), range.size(), '\n', '\r', '\x1a'),
                  expected)
            << size << " " << at;
      }
    }
  }
}

// The plain loop is what the 32-bit build runs: it is tested here too.
TEST(ByteScan, PlainLoopFindsTheFirstWantedByte) {
  ExpectFindsAsFindFirstOf(FindFirstOfPlain);
}

TEST(ByteScan, ChosenSearchFindsTheFirstWantedByte) {
  ExpectFindsAsFindFirstOf(FindFirstOf);
}

}  // namespace
