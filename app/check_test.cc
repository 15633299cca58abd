#include "app/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cut_reads.h"
#include "tests/support/test_file.h"
#include "textio/io_check.h"

namespace {

// The output of checking `bytes` as the list "L", read with reads of
// `read_size` bytes (0: uncut).
std::string Check(const std::string& bytes, ListTally* tally = nullptr,
                  std::size_t read_size = 0, const char* columns = nullptr) {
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
  ListTally figures = CheckList(&in, "L", &out, list);
  FlushTextOutput(&out);
  platform::CloseFile(out_handle);
  CloseCutInput(fd);
  EXPECT_EQ(PendingCode, 0);
  if (tally != nullptr) {
    *tally = figures;
  }
  return out_file.Contents();
}

// The findings of `bytes` as "LINE: KIND", without their texts; the summary
// line is checked against the count of findings.
std::vector<std::string> Kinds(const std::string& bytes) {
  std::string output = Check(bytes);
  std::vector<std::string> kinds;
  std::size_t at = 0;
  std::size_t end;
  while ((end = output.find("\r\n", at)) != std::string::npos) {
    std::string line = output.substr(at, end - at);
    at = end + 2;
    if (line.compare(0, 3, "L: ") == 0) {
      EXPECT_EQ(line.substr(line.rfind(", ")),
                ", " + std::to_string(kinds.size()) + " findings");
    } else {
      std::size_t kind_end = line.find(": ", line.find(": ") + 2);
      kinds.push_back(line.substr(2, kind_end - 2));
    }
  }
  EXPECT_EQ(at, output.size());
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
      {"# Quorvex List Membership File for list\n", {"1: blank"}},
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
      {"ab,c," + std::string(256, 'v') + "\n", {"1: cut"}},
      // extra-fields
      {"m1,c,d,y,n,x\nm2,c,d,y,n,\n", {"1: extra-fields"}},
      // mode and flag: an empty field is no finding
      {"m1,c,z\nm2,c,,\nm3,c,D\nm4,c, d\nm5,c,\xe4\n",
       {"1: mode", "4: mode", "5: mode"}},
      {"m1,c,d,1,true\nm2,c,d,,n\nm3,c,d,Yes,No\nm4,c,d, Y\n",
       {"1: flag", "1: flag", "4: flag"}},
      // the member's bytes
      {"a\tb,c\nm2,c\td\n", {"1: tab", "2: tab"}},
      {std::string("a\x01"
                   "b\nm2,c\x7f\nm3,\0\n",
                   15),
       {"1: control", "2: control", "3: control"}},
      {"a;b,c\nm2,c;d\n", {"1: semicolon"}},
      {"a b,c\nm2,c d\n", {"1: blank"}},
      {"\"ab\",c\nm2,\"x,y\"\n", {"1: quote", "2: mode", "2: quote"}},
      // duplicate: letter case aside, within one list
      {"Ab@x\nother\naB@X\n\nab@x\n", {"3: duplicate", "5: duplicate"}},
      {"\xc4"
       "b\n\xe4"
       "b\n",
       {}},  // only a to z have a case
      // several findings on one line, in the order of the table
      {"m\x01 \t;\"x\nm\x01 \t;\"X,desc\rx,z,1,true,extra\x1arest",
       {"1: tab", "1: control", "1: semicolon", "1: blank", "1: quote", "2: cr",
        "2: end-of-data", "2: extra-fields", "2: mode", "2: flag", "2: flag",
        "2: tab", "2: control", "2: semicolon", "2: blank", "2: quote",
        "2: duplicate"}},
      {"a,\tb\x1a!", {"1: end-of-data", "1: whole-line", "1: tab"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kinds(c.bytes), c.kinds) << c.bytes;
  }
}

// Lines are reported in groups: findings keep their order across the
// groups' edges, and a duplicate may point into an earlier group.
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

TEST(CheckList, TextsSayWhatWasLostOrChanged) {
  EXPECT_EQ(Check("a,b\n"
                  "ab," +
                  std::string(255, 'd') + ",D,y\n" +
                  "m3,c,d,y,n,x,y\n"
                  "m4,c,Q,1, Y\n"
                  "m5,c\x1b\n"
                  "AB\n"
                  "last\x1a"
                  "12345"),
            "L:1: whole-line: the first comma is character 2, so the whole "
            "line, commas included, is the member\r\n"
            "L:2: cut: the description field has no comma in its 255 "
            "characters: the 4 characters after them are ignored\r\n"
            "L:3: extra-fields: the fields after the fifth are ignored (3 "
            "characters)\r\n"
            "L:4: mode: the mode field begins with 'Q', not one of a, d, n, "
            "v, x: the mode is A\r\n"
            "L:4: flag: the flag D field begins with '1', neither y nor n: it "
            "counts as no\r\n"
            "L:4: flag: the flag N field begins with byte 0x20, neither y nor "
            "n: it counts as no\r\n"
            "L:5: control: the description holds the control byte 0x1B\r\n"
            "L:6: duplicate: the same member as line 2, letter case aside\r\n"
            "L:7: end-of-data: a Ctrl-Z byte ends the data here: the 5 bytes "
            "after it are never read\r\n"
            "L: 7 lines, 7 members, 0 empty lines skipped, 9 findings\r\n");
}

// The summary counts lines as the reader cuts them, empty ones included,
// and the members the conversion would write; the figures do not depend on
// how the reads come.
TEST(CheckList, SummaryCountsLinesMembersAndEmptyLines) {
  std::string list =
      "\xef\xbb\xbf"
      "ab\n\n,,,\r\ncd\r\n\r\nab\x1a";
  for (std::size_t read_size : {0, 1, 2, 5}) {
    ListTally tally;
    std::string output = Check(list, &tally, read_size);
    EXPECT_EQ(output,
              "L:6: duplicate: the same member as line 1, letter case aside"
              "\r\nL: 6 lines, 3 members, 3 empty lines skipped, 1 findings"
              "\r\n")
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
// come.
TEST(CheckList, ExportFindingsAtTheFirstLineOfTheirRecord) {
  std::string export_bytes =
      "Members of the group\n"
      "\"Email\",\"First\",\"Last\",\"Mode\"\n"
      "a@x,\"Anna\",\"Berg\tJr\",q\n"
      "\n"
      ",Nobody,,\n"
      "b@x,\"Two\r\nlines\",\"" +
      std::string(260, 'l') +
      "\",d\r\n"
      "A@X,\"open\n";
  for (std::size_t read_size : {0, 1, 7}) {
    ListTally tally;
    EXPECT_EQ(Check(export_bytes, &tally, read_size, "Email,First+Last,Mode"),
              "L:1: skipped: the record stands before the header (line 2): "
              "it is skipped\r\n"
              "L:3: blanks: TABs inside the description became blanks\r\n"
              "L:3: mode: the mode field begins with 'q', not one of a, d, n, "
              "v, x: the mode is A\r\n"
              "L:5: skipped: the member column is empty: the record is "
              "skipped\r\n"
              "L:6: blanks: line ends inside the description became blanks"
              "\r\n"
              "L:6: cut: the description is 270 bytes long: it is cut to its "
              "first 255\r\n"
              "L:8: open-quote: a double quote in this record is never "
              "closed: its cell runs to the end of the data\r\n"
              "L:8: duplicate: the same member as line 3, letter case aside"
              "\r\n"
              "L: 8 lines, 3 members, 1 empty records skipped, 8 findings\r\n")
        << read_size;
  }
  EXPECT_EQ(Check("Name\nAnn\n", nullptr, 0, "Email"),
            "L:1: no-such-column: no record among the first ten holds the "
            "column \"Email\": the conversion refuses the list. Columns of "
            "line 1:  1 \"Name\"\r\n"
            "L: 2 lines, 0 members, 0 empty records skipped, 1 findings\r\n");
}

}  // namespace
