// SplitMemberLine and the member line built from its fields, against the
// parsing rules written out plainly: the same five values for lines of
// every length around the 16- and 64-byte steps and the 255-character
// window, and the same member line as FormatMemberLine.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convert/list_writer.h"
#include "convert/parse.h"
#include "textio/ascii.h"

namespace {

// The rules of ParseMemberLine, field by field.
MemberRecord Reference(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  MemberRecord record;
  record.Member = std::string(line);
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma < 2) {
    return record;
  }
  record.Member = std::string(line.substr(0, comma));
  std::string_view fields[4];
  std::size_t p = comma + 1;
  for (std::string_view& field : fields) {
    std::string_view window = line.substr(p, kFieldWindow);
    std::size_t k = window.find(',');
    if (k == std::string_view::npos) {
      field = window;
      break;
    }
    field = window.substr(0, k);
    p += k + 1;
  }
  auto first = [](std::string_view f) {
    return f.empty() ? '\0' : UpperAscii(f.front());
  };
  record.Description = std::string(fields[0]);
  char mode = first(fields[1]);
  record.Mode = mode != '\0' && std::string_view("ADNVX").find(mode) !=
                                    std::string_view::npos
                    ? mode
                    : 'A';
  record.FlagD = first(fields[2]) == 'Y' ? 'D' : '-';
  record.FlagN = first(fields[3]) == 'Y' ? 'N' : '-';
  return record;
}

void ExpectSame(std::string_view line) {
  // An exactly sized copy, so that a read past the line's end shows under
  // AddressSanitizer.
  std::string copy(line);
  line = copy;
  MemberRecord expected = Reference(line);
  MemberFields fields;
  SplitMemberLine(line, &fields);
  ASSERT_EQ(fields.Member, expected.Member) << line;
  ASSERT_EQ(fields.Description, expected.Description) << line;
  ASSERT_EQ(fields.Mode, expected.Mode) << line;
  ASSERT_EQ(fields.FlagD, expected.FlagD) << line;
  ASSERT_EQ(fields.FlagN, expected.FlagN) << line;

  std::string storage;
  std::string formatted;
  FormatMemberLineInto(fields, &formatted);
  ASSERT_EQ(formatted, FormatMemberLine(expected)) << line;
  ASSERT_EQ(FormatMemberLineWithEnd(fields, &storage),
            FormatMemberLine(expected) + "\r\n")
      << line;
}

TEST(SplitMemberLine, EqualsTheRulesOnRandomLines) {
  std::mt19937 random(3);
  const char kBytes[] = {',', ',', ',', 'y',  'Y',    'd',  'x', 'v',
                         'n', 'a', ' ', '\t', '\xe9', '\0', '.', '@'};
  for (std::size_t size = 0; size <= 300; ++size) {
    for (int round = 0; round < 40; ++round) {
      std::string line(size, ' ');
      for (char& c : line) {
        c = kBytes[random() % sizeof kBytes];
      }
      ExpectSame(line);
    }
  }
}

// Fields just under, at and over the window, in lines on both sides of the
// 64-byte step.
TEST(SplitMemberLine, EqualsTheRulesAroundTheWindow) {
  for (std::size_t member : {1, 2, 3, 15, 40, 63, 64, 300}) {
    for (std::size_t description : {0, 1, 20, 253, 254, 255, 256, 300}) {
      for (const char* rest : {"", ",d", ",D,Y,y", ",,,Y", ",x,n,yes,",
                               ",Vacation,yes,no,extra"}) {
        ExpectSame(std::string(member, 'm') + "," +
                   std::string(description, 'e') + rest);
        ExpectSame(std::string(member, 'm') + "," +
                   std::string(description, 'e') + rest + ",,,");
      }
    }
  }
}

TEST(FormatMemberLineWithEnd, ReusedStorageGrowsAndShrinks) {
  std::string storage;
  for (std::size_t size : {500, 3, 70000, 0, 40}) {
    std::string line = std::string(size + 2, 'q') + ",Some One,n,y,n";
    MemberFields fields;
    SplitMemberLine(line, &fields);
    EXPECT_EQ(FormatMemberLineWithEnd(fields, &storage),
              FormatMemberLine(ParseMemberLine(line)) + "\r\n");
  }
}

}  // namespace
