/*
 * Tests member line formatting and whole conversions. FormatMemberLine is compared against a
 * fresh-storage reference, and ConvertRecords runs on real files whose output is read back and
 * compared byte for byte.
 */
#include "convert/list_writer.h"

#include <gtest/gtest.h>

#include "tests/support/test_file.h"
#include "textio/pending_code.h"

namespace {

const char kConstant[] = "\t00000000\t000101000000\t000101000000\t000101000000";

// Fresh storage per call, so the result cannot contain bytes left by another line.
std::string Format(const MemberRecord& record) {
  std::string storage;
  return std::string(FormatMemberLine(record, &storage));
}

TEST(FormatMemberLine, Columns) {
  MemberRecord admin;
  admin.Mode = 'N';
  admin.Member = "list-admin";
  admin.Description = "List administrator";
  admin.FlagD = 'D';
  std::string line = Format(admin);
  EXPECT_EQ(line, std::string("N\tlist-admin\tList administrator\t"
                              "D---------------") +
                      kConstant);
  // 68 fixed bytes plus 10 for the member and 18 for the description.
  EXPECT_EQ(line.size(), 96u);

  MemberRecord bare;
  // A TAB inside the member is copied as it stands, giving an extra column; the unset mode comes
  // out as 'A'.
  bare.Member = "a\tb";
  bare.FlagN = 'N';
  EXPECT_EQ(Format(bare),
            std::string("A\ta\tb\t\t-N--------------") + kConstant);
}

// The storage of a longer line serves a shorter one: the result is the new
// line alone, whatever the order.
TEST(FormatMemberLine, ReusedStorageGivesOnlyTheNewLine) {
  std::string storage;
  // Long, short, longer and empty sizes alternate, so each line reuses storage left longer by an
  // earlier one.
  for (std::size_t size : {500, 3, 70000, 0, 40}) {
    MemberRecord record;
    std::string member(size + 2, 'q');
    record.Member = member;
    record.Description = size % 2 ? "Some One" : "";
    record.Mode = 'V';
    std::string_view line = FormatMemberLine(record, &storage);
    EXPECT_EQ(line, Format(record)) << size;
    EXPECT_EQ(line.size(), 68 + member.size() + record.Description.size());
  }
}

// Converts `input` with the list named `name`; returns the output file.
std::string Convert(const std::string& input, const std::string& name) {
  TestFile in_file(input);
  TestFile out_file;
  platform::FileHandle in_handle;
  platform::FileHandle out_handle;
  EXPECT_EQ(platform::OpenForReading(in_file.name(), &in_handle), 0);
  EXPECT_EQ(platform::CreateForWriting(out_file.name(), &out_handle), 0);
  TextInput in;
  OpenTextInput(&in, in_handle);
  TextOutput out;
  OpenTextOutput(&out, out_handle, platform::FileKind::kDisk);
  ConvertRecords(&in, &out, name);
  // Flushed before the files close so that Contents sees every byte.
  FlushTextOutput(&out);
  platform::CloseFile(in_handle);
  platform::CloseFile(out_handle);
  EXPECT_EQ(PendingCode, 0);
  return out_file.Contents();
}

TEST(ConvertRecords, HeaderThenOneLinePerNonEmptyLine) {
  std::string name(63, 'n');
  // A quote inside the name is written unchanged.
  name[5] = '\'';
  EXPECT_EQ(Convert("", name),
            "# Quorvex List Membership File for list '" + name + "'\r\n");
  EXPECT_EQ(RecordCount, 0);
  // The blank line and ",," give nothing, the last line without a line end still counts, and the
  // mark does not reach the output.
  EXPECT_EQ(Convert("\xef\xbb\xbf"
                    "ab,cd,v\n\n,,\r\nxy",
                    "New.ZKT"),
            "# Quorvex List Membership File for list 'New.ZKT'\r\n"
            "V\tab\tcd\t----------------" +
                std::string(kConstant) + "\r\n" + "A\txy\t\t----------------" +
                kConstant + "\r\n");
  EXPECT_EQ(RecordCount, 2);
}

}  // namespace
