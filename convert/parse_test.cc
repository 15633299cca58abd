#include "convert/parse.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
  std::string member;
  std::string description;
  char mode;
  char flag_d;
  char flag_n;
};

void ExpectRecord(const std::string& line, const Expected& e) {
  MemberRecord r = ParseMemberLine(line);
  EXPECT_EQ(r.Member, e.member) << line;
  EXPECT_EQ(r.Description, e.description) << line;
  EXPECT_EQ(r.Mode, e.mode) << line;
  EXPECT_EQ(r.FlagD, e.flag_d) << line;
  EXPECT_EQ(r.FlagN, e.flag_n) << line;
}

TEST(ParseMemberLine, WorkedExamples) {
  struct Case {
    std::string line;
    Expected record;
  } cases[] = {
      {"member1,Member One,d,y,n", {"member1", "Member One", 'D', 'D', '-'}},
      {"member1,Member One,Digest,yes,Yes,extra",
       {"member1", "Member One", 'D', 'D', 'N'}},
      {"member1", {"member1", "", 'A', '-', '-'}},
      {"member1,,,Y", {"member1", "", 'A', 'D', '-'}},
      {"member1,Member One,,,", {"member1", "Member One", 'A', '-', '-'}},
      {"member1,Member One,z,N,y", {"member1", "Member One", 'A', '-', 'N'}},
      {"member1,Member One, D, Y", {"member1", "Member One", 'A', '-', '-'}},
      {"member1,,x", {"member1", "", 'X', '-', '-'}},
      {"ab,cd", {"ab", "cd", 'A', '-', '-'}},
      {"m,Member One,D,Y,Y", {"m,Member One,D,Y,Y", "", 'A', '-', '-'}},
      {",Member One,D", {",Member One,D", "", 'A', '-', '-'}},
  };
  for (const Case& c : cases) {
    ExpectRecord(c.line, c.record);
  }
}

TEST(ParseMemberLine, EdgesOfTheSplit) {
  std::string d254(254, 'd');
  std::string d255(255, 'd');
  std::string m300(300, 'm');
  struct Case {
    std::string line;
    Expected record;
  } cases[] = {
      {"", {"", "", 'A', '-', '-'}},
      {",,,", {"", "", 'A', '-', '-'}},
      {"a,,,", {"a", "", 'A', '-', '-'}},
      {"ab,", {"ab", "", 'A', '-', '-'}},
      {"ab,,,,,,,,Y", {"ab", "", 'A', '-', '-'}},
      {"ab,c,v,Y,Y,", {"ab", "c", 'V', 'D', 'N'}},
      {"ab,\"x,y\",n", {"ab", "\"x", 'A', '-', '-'}},
      {"a\tb,c\td,\xe1", {"a\tb", "c\td", 'A', '-', '-'}},
      {"ab,c,\xe4,y", {"ab", "c", 'A', 'D', '-'}},
      {"ab,c,n,\xff,y", {"ab", "c", 'N', '-', 'N'}},
      {m300 + ",Desc", {m300, "Desc", 'A', '-', '-'}},
      {"ab," + d254 + ",D,Y,Y", {"ab", d254, 'D', 'D', 'N'}},
      {"ab," + d255 + ",D,Y,Y", {"ab", d255, 'A', '-', '-'}},
      {"ab," + d255 + "e", {"ab", d255, 'A', '-', '-'}},
      {"ab,c," + std::string(300, 'v') + ",Y,Y", {"ab", "c", 'V', '-', '-'}},
      {"ab,c,n,y," + std::string(300, 'y'), {"ab", "c", 'N', 'D', 'N'}},
  };
  for (const Case& c : cases) {
    ExpectRecord(c.line, c.record);
  }
}

TEST(ParseMemberLine, NothingCarriesOverBetweenLines) {
  MemberRecord r;
  ParseMemberLineInto("ab,Desc,n,y,y", &r);
  ParseMemberLineInto("cd", &r);
  EXPECT_EQ(r.Member, "cd");
  EXPECT_EQ(r.Description, "");
  EXPECT_EQ(r.Mode, 'A');
  EXPECT_EQ(r.FlagD, '-');
  EXPECT_EQ(r.FlagN, '-');
}

}  // namespace
