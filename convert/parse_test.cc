/*
 * Table-driven tests of the member-line cut. Each case pairs a line with the five values
 * ParseMemberLine should give, or with what CutMemberLine reports about the text it left out or
 * the raw fields it kept. ExpectRecord runs one record case on an exactly sized copy and names the
 * line in every failure. The cases cover worked lines, the edges of the split (empty lines, a
 * first comma before position 2, bytes above 0x7F, embedded NUL, the 255-character window) and the
 * mode and flag normalisation.
 */
#include "convert/parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owning strings, so that table literals built from temporaries outlive the call and compare with
// the record's string_view members through EXPECT_EQ.
struct Expected {
  std::string member;
  std::string description;
  char mode;
  char flag_d;
  char flag_n;
};

void ExpectRecord(const std::string& line, const Expected& e) {
  // An exactly sized copy, so that a read past the line's end shows under
  // AddressSanitizer.
  std::string copy(line);
  // The record's views point into `copy`, which lives until the end of this function, so every
  // comparison below reads valid memory.
  MemberRecord r = ParseMemberLine(copy);
  EXPECT_EQ(r.Member, e.member) << line;
  EXPECT_EQ(r.Description, e.description) << line;
  EXPECT_EQ(r.Mode, e.mode) << line;
  EXPECT_EQ(r.FlagD, e.flag_d) << line;
  EXPECT_EQ(r.FlagN, e.flag_n) << line;
}

// In "m,Member One,D,Y,Y" the first comma stands at position 1, which is under 2, so the whole
// line becomes the member and the other values stay at their defaults. In " D" the first character
// is a space, so the mode falls back to A.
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

// Window arithmetic: in "ab,"+d254+",D,Y,Y" the 255-character window ends on the comma at offset
// 254, so the later fields are still cut. With d255 the window holds no comma, so the description
// is all 255 d's and the mode and flags stay empty (A, -, -).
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
      {std::string("ab,c,\0,y", 8), {"ab", "c", 'A', 'D', '-'}},
      {m300 + ",Desc", {m300, "Desc", 'A', '-', '-'}},
      {"ab," + d254 + ",D,Y,Y", {"ab", d254, 'D', 'D', 'N'}},
      {"ab," + d255 + ",D,Y,Y", {"ab", d255, 'A', '-', '-'}},
      {"ab," + d255 + "e", {"ab", d255, 'A', '-', '-'}},
      {"ab," + d255 + ",,,", {"ab", d255, 'A', '-', '-'}},
      {"ab,c," + std::string(300, 'v') + ",Y,Y", {"ab", "c", 'V', '-', '-'}},
      {"ab,c,x," + std::string(254, 'y') + ",y", {"ab", "c", 'X', 'D', 'N'}},
      {"ab,c,n,y," + std::string(300, 'y'), {"ab", "c", 'N', 'D', 'N'}},
  };
  for (const Case& c : cases) {
    ExpectRecord(c.line, c.record);
  }
}

// What the cut says it did, beside the record it gave.
TEST(CutMemberLine, SaysWhatItLeftOut) {
  std::string d254(254, 'd');
  std::string d255(255, 'd');
  // In "ab,c,"+300 v+",Y", 302 characters follow the mode field's start and the window takes 255,
  // so 302-255 = 47 are ignored.
  struct Case {
    std::string line;
    bool whole_line;
    int window_cut;
    std::size_t ignored;
    bool extra_fields;
  } cases[] = {
      {"", false, -1, 0, false},
      {"member", false, -1, 0, false},
      {"a,b", true, -1, 0, false},
      {",ab", true, -1, 0, false},
      {"a,,,", false, -1, 0, false},  // the commas go first: no comma left
      {"ab,c", false, -1, 0, false},
      {"ab," + d254 + ",D,Y,Y", false, -1, 0, false},
      {"ab," + d255, false, -1, 0, false},  // nothing follows the window
      {"ab," + d255 + ",,,", false, -1, 0, false},
      {"ab," + d255 + ",D,Y,Y", false, kDescriptionField, 6, false},
      {"ab," + d255 + "e", false, kDescriptionField, 1, false},
      {"ab,c," + std::string(300, 'v') + ",Y", false, kModeField, 47, false},
      {"ab,c,d," + std::string(256, 'y'), false, kFlagDField, 1, false},
      {"ab,c,d,y," + std::string(257, 'y'), false, kFlagNField, 2, false},
      {"ab,c,d,y,n", false, -1, 0, false},
      {"ab,c,d,y,n,", false, -1, 0, false},
      {"ab,c,d,y,n,x", false, -1, 1, true},
      {"ab,,,,,x,,", false, -1, 1, true},
      {"ab,c,d,y," + std::string(254, 'n') + ",x,yz", false, -1, 4, true},
  };
  for (const Case& c : cases) {
    std::string copy(c.line);
    LineCut cut = CutMemberLine(copy);
    EXPECT_EQ(cut.whole_line, c.whole_line) << c.line;
    EXPECT_EQ(cut.window_cut, c.window_cut) << c.line;
    EXPECT_EQ(cut.ignored, c.ignored) << c.line;
    EXPECT_EQ(cut.extra_fields, c.extra_fields) << c.line;
  }
}

// The later fields as they stood before normalisation: the check reads the
// raw first byte of the mode and the flags.
TEST(CutMemberLine, KeepsTheFieldsAsCut) {
  // " true" begins with a space, so the mode is A; "1" is not Y, so FlagD is '-'; "Yes" sets
  // FlagN; "more" lies past the fifth field.
  std::string line = "ab,desc, true,1,Yes,more";
  LineCut cut = CutMemberLine(line);
  EXPECT_EQ(cut.field[kDescriptionField], "desc");
  EXPECT_EQ(cut.field[kModeField], " true");
  EXPECT_EQ(cut.field[kFlagDField], "1");
  EXPECT_EQ(cut.field[kFlagNField], "Yes");
  EXPECT_EQ(cut.record.Mode, 'A');
  EXPECT_EQ(cut.record.FlagD, '-');
  EXPECT_EQ(cut.record.FlagN, 'N');

  // A string literal has static storage, so the cut's views stay valid after the call.
  cut = CutMemberLine("ab,,,y");
  EXPECT_EQ(cut.field[kDescriptionField], "");
  EXPECT_EQ(cut.field[kModeField], "");
  EXPECT_EQ(cut.field[kFlagDField], "y");
  EXPECT_EQ(cut.field[kFlagNField], "");
}

// What the normalisation made of the mode and the flags: a mode field given
// but naming no mode is defaulted; a flag field given that begins with
// neither y nor n (either case) is unclear. Empty fields are neither. The
// record of an export's fields is normalised the same way.
TEST(CutMemberLine, SaysWhatTheModeAndFlagsBecame) {
  struct Case {
    std::string line;
    char mode;
    bool mode_defaulted;
    bool flag_d_unclear;
    bool flag_n_unclear;
  } cases[] = {
      {"ab", 'A', false, false, false},
      {"ab,c,,,", 'A', false, false, false},
      {"ab,c,a,y,n", 'A', false, false, false},
      {"ab,c,x,Y,N", 'X', false, false, false},
      {"ab,c,Dubois,yes,no", 'D', false, false, false},
      {"ab,c,z,1,true", 'A', true, true, true},
      {"ab,c, d, y,n", 'A', true, true, false},
      {"ab,c,\xe4,y,\xf1", 'A', true, false, true},
      {"a,b,z,1", 'A', false, false, false},  // the whole line: no fields
  };
  for (const Case& c : cases) {
    LineCut cut = CutMemberLine(c.line);
    EXPECT_EQ(cut.record.Mode, c.mode) << c.line;
    EXPECT_EQ(cut.mode_defaulted, c.mode_defaulted) << c.line;
    EXPECT_EQ(cut.flag_unclear[0], c.flag_d_unclear) << c.line;
    EXPECT_EQ(cut.flag_unclear[1], c.flag_n_unclear) << c.line;
    std::string_view member = cut.record.Member;
    LineCut again = CutFromFields(member, cut.field);
    EXPECT_EQ(again.record.Mode, cut.record.Mode) << c.line;
    EXPECT_EQ(again.mode_defaulted, cut.mode_defaulted) << c.line;
    EXPECT_EQ(again.flag_unclear[0], cut.flag_unclear[0]) << c.line;
    EXPECT_EQ(again.flag_unclear[1], cut.flag_unclear[1]) << c.line;
  }
}

}  // namespace
