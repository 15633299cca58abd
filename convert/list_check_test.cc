#include "convert/list_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/column_list.h"
#include "tests/support/cut_reads.h"
#include "tests/support/test_file.h"
#include "textio/io_check.h"

namespace {

// The output of checking `bytes` as the list "L", read with reads of
// `read_size` bytes (0: uncut).
std::string Check(const std::string& bytes, ListTally* tally = nullptr,
                  std::size_t read_size = 0, bool all = false,
                  const char* columns = nullptr) {
  ColumnList list;
  if (columns != nullptr) {
    EXPECT_TRUE(ParseColumnList(columns, &list));
  }
  int fd = OpenInputCutTo(bytes, read_size);
  TextInput in;
  OpenTextInput(&in, fd);
  TestFile out_file;
  platform::FileHandle out_handle;
  EXPECT_EQ(platform::CreateForWriting(out_file.name(), &out_handle), 0);
  TextOutput out;
  OpenTextOutput(&out, out_handle, platform::FileKind::kDisk);
  ListTally figures =
      CheckList(&in, CheckSettings{"L", "L.csv", all, &list}, &out);
  FlushTextOutput(&out);
  platform::CloseFile(out_handle);
  CloseCutInput(fd);
  EXPECT_EQ(PendingCode, 0);
  if (tally != nullptr) {
    *tally = figures;
  }
  return out_file.Contents();
}

// The findings of `bytes` as "LINE: KIND", without their texts, every one
// printed; address findings are left out but for `with_address`. The
// summary's count is checked against the findings printed.
std::vector<std::string> Kinds(const std::string& bytes,
                               bool with_address = false) {
  ListTally tally;
  std::string output = Check(bytes, &tally, 0, true);
  std::vector<std::string> kinds;
  std::size_t printed = 0;
  std::size_t at = 0;
  std::size_t end;
  while ((end = output.find("\r\n", at)) != std::string::npos) {
    std::string line = output.substr(at, end - at);
    at = end + 2;
    if (line.compare(0, 3, "L: ") == 0) {
      EXPECT_NE(line.find(", " + std::to_string(printed) + " findings"),
                std::string::npos)
          << line;
    } else {
      ++printed;
      std::size_t kind_end = line.find(": ", line.find(": ") + 2);
      std::string kind = line.substr(2, kind_end - 2);
      if (with_address || kind.find("address") == std::string::npos) {
        kinds.push_back(kind);
      }
    }
  }
  EXPECT_EQ(at, output.size());
  EXPECT_EQ(tally.findings, printed);
  return kinds;
}

using Strings = std::vector<std::string>;

TEST(CheckList, FindingsByKind) {
  std::string d254(254, 'd');
  std::string d255(255, 'd');
  struct Case {
    std::string bytes;
    Strings kinds;
  } cases[] = {
      // encoding: the rest of the list is not examined
      {"\xff\xfe"
       "a\0,\0\n\0",
       {"1: encoding"}},
      {"\xfe\xff\0a\0\n", {"1: encoding"}},
      {"\xff"
       "ab\n",
       {}},
      // a list membership file, which the conversion refuses
      {"# Quorvex List Membership File for list 'x.zkt'\r\nA\tm\t\t--\r\n",
       {"1: not-a-list"}},
      {"# Quorvex List Membership File for list\n", {"1: cause"}},
      // cr: a CR LF line end is no finding
      {"ab\rcd\nef\r\n", {"1: cr"}},
      {"ab\rcd\rde\r", {"1: cr"}},
      {"ab\n\r", {"2: cr"}},
      // end-of-data: only with bytes after the 0x1A
      {"ab\x1a", {}},
      {"ab\x1a"
       "xyz",
       {"1: end-of-data"}},
      {"ab\n\x1a"
       "xy",
       {"2: end-of-data"}},
      {"\x1a\n", {"1: end-of-data"}},
      // whole-line: the first comma at position 1 or 2, not 3
      {"a,bc\n,ab\nab,c\na\n", {"1: whole-line", "2: whole-line"}},
      {"a,,,\n", {}},
      // cut: a field of 254 characters splits on, one of 255 ends the line
      // or cuts it
      {"ab," + d254 + ",D\n", {}},
      {"ab," + d255 + "\n", {}},
      {"ab," + d255 + ",,,\n", {}},
      {"ab," + d255 + ",D\n", {"1: cut"}},
      {"ab,c," + std::string(256, 'v') + "\n", {"1: cut", "1: mode-word"}},
      // extra-fields
      {"m1,c,d,y,n,x\nm2,c,d,y,n,\n", {"1: extra-fields"}},
      // mode and flag: an empty field is no finding; a word that gives a
      // mode is one only when it names that mode
      {"m1,c,z\nm2,c,,\nm3,c,D\nm4,c, d\nm5,c,\xe4\n",
       {"1: mode", "4: mode", "5: mode"}},
      {"m1,c,Dubois\nm2,c,Digest\nm3,c,NOMAIL\nm4,c,no mail\nm5,c,Xu\n"
       "m6,c,Novak\nm7,c,Anna\nm8,c,Berg\nm9,c,digests\nm10,c,Vacation\n"
       "m11,c,No email\nm12,c,NOEMAIL\nm13,c,no-email\n",
       {"1: mode-word", "5: mode-word", "6: mode-word", "8: mode",
        "9: mode-word"}},
      {"m1,c,d,1,true\nm2,c,d,,n\nm3,c,d,Yes,No\nm4,c,d, Y\n",
       {"1: flag", "1: flag", "4: flag"}},
      // the member's bytes
      {"a\tb,c\nm2,c\td\n", {"1: tab", "2: tab"}},
      {std::string("a\x01"
                   "b\nm2,c\x7f\nm3,\0\n",
                   15),
       {"1: control", "2: control", "3: control"}},
      {"\"ab\",c\nm2,\"x,y\"\n",
       {"2: cause", "1: quote", "2: mode", "2: quote"}},
      // duplicate: letter case aside, within one list
      {"Ab@x\nother\naB@X\n\nab@x\n", {"3: duplicate", "5: duplicate"}},
      {"\xc4"
       "b\n\xe4"
       "b\n",
       {}},  // only a to z have a case
      // several findings on one line, in the order of the table
      {"m\x01 \t;\"x\nm\x01 \t;\"X,desc\rx,z,1,true,extra\x1arest",
       {"1: cause", "1: tab", "1: control", "1: address", "1: quote", "2: cr",
        "2: end-of-data", "2: extra-fields", "2: mode", "2: flag", "2: flag",
        "2: tab", "2: control", "2: address", "2: quote", "2: duplicate"}},
      {"a,\tb\x1a!", {"1: end-of-data", "1: whole-line", "1: tab"}},
  };
  for (const Case& c : cases) {
    bool with_address = std::find(c.kinds.begin(), c.kinds.end(),
                                  "1: address") != c.kinds.end();
    EXPECT_EQ(Kinds(c.bytes, with_address), c.kinds) << c.bytes;
  }
}

// Many lines: findings come in line order, and a duplicate points back to
// the line where its member first stood, however far before.
TEST(CheckList, ManyLinesInOrder) {
  std::string list;
  Strings expected;
  for (int line = 1; line <= 40; ++line) {
    list += "m" + std::to_string(line % 17 == 0 ? 3 : line);
    if (line % 7 == 0) {
      list += ",c,z";
      expected.push_back(std::to_string(line) + ": mode");
    }
    if (line % 17 == 0) {
      expected.push_back(std::to_string(line) + ": duplicate");
    }
    list += "\n";
  }
  list += "last\x1a!";
  expected.push_back("41: end-of-data");
  EXPECT_EQ(Kinds(list), expected);
}

TEST(CheckList, TextsShowTheValues) {
  EXPECT_EQ(
      Check("a,b\n"
            "ab@x.org," +
            std::string(255, 'd') + ",D,y\n" +
            "m3@x.org,c,d,y,n,x,y\n"
            "m4@x.org,c,Q,1, Y\n"
            "m5@x.org,c\x1b\n"
            "m6@x.org,c,Dubois\n"
            "Anna Berg <anna@x.org>\n"
            "AB@X.ORG\n"
            "last@x.org\x1a"
            "12345"),
      "L:7: cause: 1 member is written as Name <address> (first "
      "\"Anna Berg <anna@x.org>\"): write the address alone as the "
      "member, and the name as the description\r\n"
      "L:1: whole-line: the first comma is character 2, so the whole "
      "line \"a,b\", commas included, is the member\r\n"
      "L:1: address: the member \"a,b\" is not a mail address: it holds "
      "a comma\r\n"
      "L:2: cut: the description field "
      "\"dddddddddddddddddddddddddddddddddddddddd\"... has no comma in "
      "its 255 characters: the 4 characters after them are ignored: "
      "\",D,y\"\r\n"
      "L:3: extra-fields: the fields after the fifth are ignored: "
      "\"x,y\"\r\n"
      "L:4: mode: the mode field \"Q\" gives no mode: the mode is A\r\n"
      "L:4: flag: the flag D field \"1\" begins with neither y nor n: "
      "it counts as no\r\n"
      "L:4: flag: the flag N field \" Y\" begins with neither y nor n: "
      "it counts as no\r\n"
      "L:5: control: the description \"c\\x1B\" holds a control byte\r\n"
      "L:6: mode-word: the mode field \"Dubois\" is a word, not a mode: its "
      "first letter makes the mode D\r\n"
      "L:7: address: the member \"Anna Berg <anna@x.org>\" is not a mail "
      "address: it holds a blank\r\n"
      "L:8: duplicate: the member \"AB@X.ORG\" is the member of line 2 "
      "too, letter case aside\r\n"
      "L:9: end-of-data: a Ctrl-Z byte ends the data here: the 5 bytes "
      "after it are never read: \"12345\"\r\n"
      "L: 9 lines, 9 members, 0 empty lines skipped, 13 findings "
      "(2 flag, 2 address, 1 cause, 1 end-of-data, 1 whole-line, 1 cut, "
      "1 extra-fields, 1 mode, 1 mode-word, 1 control, 1 duplicate)\r\n");
}

// At most ten of a kind, in line order, then how many more; every one with
// --check=all. A list read wrongly throughout shows three of a kind.
TEST(CheckList, FindingsOfAKindAreLimited) {
  std::string list;
  for (int line = 1; line <= 13; ++line) {
    list += "m" + std::to_string(line) + "@x.org,c,z,y\n";
  }
  list += "m1@x.org\n";
  std::string shown = Check(list);
  EXPECT_NE(shown.find("L:10: mode:"), std::string::npos);
  EXPECT_EQ(shown.find("L:11: mode:"), std::string::npos);
  EXPECT_NE(shown.find("L:14: duplicate:"), std::string::npos);
  EXPECT_NE(shown.find("\r\nL: mode: 3 more not shown (rostrix --check=all "
                       "shows every finding)\r\nL: 14 lines"),
            std::string::npos)
      << shown;
  std::string all = Check(list, nullptr, 0, true);
  EXPECT_NE(all.find("L:13: mode:"), std::string::npos);
  EXPECT_EQ(all.find("more not shown"), std::string::npos);
  EXPECT_NE(all.find("14 findings (13 mode, 1 duplicate)"), std::string::npos);

  std::string semicolons = "Email;Name\n";
  for (int line = 1; line <= 5; ++line) {
    semicolons += "m" + std::to_string(line) + "@x.org;M\n";
  }
  std::string three = Check(semicolons);
  EXPECT_NE(three.find("L:3: address:"), std::string::npos) << three;
  EXPECT_EQ(three.find("L:4: address:"), std::string::npos) << three;
  EXPECT_NE(three.find("L: address: 3 more not shown"), std::string::npos);

  // Every cause is printed, more than three of them too: none is "not shown".
  std::string causes =
      "Members export\nEmail;Name\nm1@x.org;\"B; a\"\nm2@x.org;N\n"
      "m3@x.org;N\n# trailer\n";
  std::string five = Check(causes);
  EXPECT_NE(five.find("L:6: cause:"), std::string::npos) << five;
  EXPECT_NE(five.find("(6 address, 5 cause, 1 quote)"), std::string::npos)
      << five;
  EXPECT_EQ(five.find("L: cause:"), std::string::npos) << five;
}

TEST(CheckList, ValuesAreShownQuotedAndCut) {
  struct Case {
    std::string value;
    std::string shown;
  } cases[] = {
      {"", "\"\""},
      {"anna@x.org", "\"anna@x.org\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("\x01\t\x7f\0", 4), "\"\\x01\\x09\\x7F\\x00\""},
      {"Zo\xc3\xab", "\"Zo\xc3\xab\""},         // UTF-8 kept
      {"Zo\xeb", "\"Zo\\xEB\""},                // Latin-1 is not
      {"\xc3", "\"\\xC3\""},                    // a sequence cut short
      {"\xe0\x80\x80", "\"\\xE0\\x80\\x80\""},  // an overlong form
      {std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""},
      {std::string(41, 'x'), "\"" + std::string(40, 'x') + "\"..."},
      // a sequence that would cross the 40th byte is left out whole
      {std::string(39, 'x') + "\xc3\xab",
       "\"" + std::string(39, 'x') + "\"..."},
  };
  for (const Case& c : cases) {
    std::string shown;
    AppendShownValue(c.value, &shown);
    EXPECT_EQ(shown, c.shown) << c.value;
  }
}

TEST(CheckList, WhatIsAMailAddress) {
  struct Case {
    std::string text;
    AddressFault fault;
  } cases[] = {
      {"anna@example.org", AddressFault::kNone},
      {"a.b+list@mail.example.co.uk", AddressFault::kNone},
      {"anna", AddressFault::kNoAt},
      {"anna@x@y.org", AddressFault::kManyAt},
      {"@example.org", AddressFault::kNoLocalPart},
      {"anna@", AddressFault::kNoDomain},
      {"anna@localhost", AddressFault::kNoDotInDomain},
      {"anna berg@x.org", AddressFault::kByte},
      {"Anna <anna@x.org>", AddressFault::kByte},
      {"\"anna@x.org\"", AddressFault::kByte},
      {"anna@x.org;bob@x.org", AddressFault::kByte},
      {"anna@x.org,", AddressFault::kByte},
      {"anna@x.org\t", AddressFault::kByte},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckAddress(c.text).fault, c.fault) << c.text;
  }
}

// The summary counts lines as the reader cuts them, empty ones included,
// and the members the conversion would write; the figures do not depend on
// how the reads come.
TEST(CheckList, SummaryCountsLinesMembersAndEmptyLines) {
  std::string list =
      "\xef\xbb\xbf"
      "ab@x.org\n\n,,,\r\ncd@x.org\r\n\r\nab@x.org\x1a";
  for (std::size_t read_size : {0, 1, 2, 5}) {
    ListTally tally;
    std::string output = Check(list, &tally, read_size);
    EXPECT_EQ(output,
              "L:6: duplicate: the member \"ab@x.org\" is the member of line 1 "
              "too, letter case aside\r\n"
              "L: 6 lines, 3 members, 3 empty lines skipped, 1 findings "
              "(1 duplicate)\r\n")
        << read_size;
    EXPECT_EQ(tally.lines, 6u);
    EXPECT_EQ(tally.members, 3u);
    EXPECT_EQ(tally.empty, 3u);
    EXPECT_EQ(tally.findings, 1u);
  }
  EXPECT_EQ(Check(""),
            "L: 0 lines, 0 members, 0 empty lines skipped, 0 "
            "findings\r\n");
}

// An export: each finding at the first line of its record, what the reader
// did before the mode and flag findings; title lines, records without a
// member and empty records skipped; the figures the same however the reads
// come. Its shape is what its columns say: no causes.
TEST(CheckList, ExportFindingsAtTheFirstLineOfTheirRecord) {
  std::string export_bytes =
      "Members of the group\n"
      "\"Email\",\"First\",\"Last\",\"Mode\"\n"
      "a@x.org,\"Anna\",\"Berg\tJr\",q\n"
      "\n"
      ",Nobody,,\n"
      "b@x.org,\"Two\r\nlines\",\"" +
      std::string(260, 'l') +
      "\",d\r\n"
      "A@X.org,\"open\n";
  for (std::size_t read_size : {0, 1, 7}) {
    ListTally tally;
    EXPECT_EQ(
        Check(export_bytes, &tally, read_size, false, "Email,First+Last,Mode"),
        "L:1: skipped: the record \"Members of the group\" stands before the "
        "header (line 2): it is skipped\r\n"
        "L:3: blanks: TABs inside the description became blanks: \"Anna "
        "Berg Jr\"\r\n"
        "L:3: mode: the mode field \"q\" gives no mode: the mode is A\r\n"
        "L:5: skipped: the member column is empty: the record is skipped "
        "(its description \"Nobody\")\r\n"
        "L:6: blanks: line ends inside the description became blanks: \"Two "
        "lines llllllllllllllllllllllllllllll\"...\r\n"
        "L:6: cut: the description \"Two lines "
        "llllllllllllllllllllllllllllll\"... is 270 bytes long: it is cut "
        "to its first 255\r\n"
        "L:8: open-quote: a double quote in this record is never closed: its "
        "cell runs to the end of the data (the member \"A@X.org\")\r\n"
        "L:8: duplicate: the member \"A@X.org\" is the member of line 3 too, "
        "letter case aside\r\n"
        "L: 8 lines, 3 members, 1 empty records skipped, 8 findings (2 "
        "skipped, 2 blanks, 1 open-quote, 1 cut, 1 mode, 1 duplicate)\r\n")
        << read_size;
  }
  EXPECT_EQ(Check("Name\nAnn\n", nullptr, 0, false, "Email"),
            "L:1: no-such-column: no record among the first ten holds the "
            "column \"Email\": the conversion refuses the list. Columns of "
            "line 1:  1 \"Name\"\r\n"
            "L: 2 lines, 0 members, 0 empty records skipped, 1 findings (1 "
            "no-such-column)\r\n");
}

}  // namespace
