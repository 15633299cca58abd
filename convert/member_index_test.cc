#include "convert/member_index.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/ascii.h"

namespace {

// Members that differ in one byte, at every place of an eight-byte step and
// in the tail, are the same exactly when that byte upper-cased (a to z
// only) is.
TEST(MemberIndex, SameMemberLetterCaseAside) {
  for (std::size_t at : {0, 3, 7, 8, 12}) {
    for (int first = 0; first < 256; ++first) {
      MemberIndex index;
      std::string member(13, 'q');
      member[at] = static_cast<char>(first);
      ASSERT_EQ(EarlierLine(&index, KeyOf(index, member), 1), 0u);
      for (int second = 0; second < 256; ++second) {
        std::string other = member;
        other[at] = static_cast<char>(second);
        bool same = UpperAscii(static_cast<char>(first)) ==
                    UpperAscii(static_cast<char>(second));
        // A member met at line 1 is found; any other is new, or one of
        // these met before at line 2.
        EXPECT_EQ(EarlierLine(&index, KeyOf(index, other), 2) == 1, same)
            << at << " " << first << " " << second;
      }
    }
  }
}

TEST(MemberIndex, KeepsTheFirstLineAcrossGrowth) {
  MemberIndex index;
  for (std::uint64_t line = 1; line <= 5000; ++line) {
    EXPECT_EQ(
        EarlierLine(&index, KeyOf(index, "m" + std::to_string(line)), line),
        0u);
  }
  for (std::uint64_t line = 1; line <= 5000; ++line) {
    EXPECT_EQ(EarlierLine(&index, KeyOf(index, "M" + std::to_string(line)),
                          line + 5000),
              line);
  }
  EXPECT_EQ(EarlierLine(&index, KeyOf(index, ""), 10001), 0u);
  EXPECT_EQ(EarlierLine(&index, KeyOf(index, ""), 10002), 10001u);
}

}  // namespace
