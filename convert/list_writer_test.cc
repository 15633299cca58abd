#include "convert/list_writer.h"

#include <gtest/gtest.h>

#include "platform/test_file_posix.h"
#include "textio/pending_code.h"

namespace {

const char kConstant[] = "\t00000000\t000101000000\t000101000000\t000101000000";

TEST(FormatMemberLine, Columns) {
  MemberRecord admin;
  admin.Mode = 'N';
  admin.Member = "list-admin";
  admin.Description = "List administrator";
  admin.FlagD = 'D';
  std::string line = FormatMemberLine(admin);
  EXPECT_EQ(line, std::string("N\tlist-admin\tList administrator\t"
                              "D---------------") +
                      kConstant);
  EXPECT_EQ(line.size(), 96u);

  MemberRecord bare;
  bare.Member = "a\tb";
  bare.FlagN = 'N';
  EXPECT_EQ(FormatMemberLine(bare),
            std::string("A\ta\tb\t\t-N--------------") + kConstant);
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
  FlushTextOutput(&out);
  platform::CloseFile(in_handle);
  platform::CloseFile(out_handle);
  EXPECT_EQ(PendingCode, 0);
  return out_file.Contents();
}

TEST(ConvertRecords, HeaderThenOneLinePerNonEmptyLine) {
  std::string name(63, 'n');
  name[5] = '\'';
  EXPECT_EQ(Convert("", name),
            "# Quorvex List Membership File for list '" + name + "'\r\n");
  EXPECT_EQ(RecordCount, 0);
  EXPECT_EQ(Convert("ab,cd,v\n\n,,\r\nxy", "New.ZKT"),
            "# Quorvex List Membership File for list 'New.ZKT'\r\n"
            "V\tab\tcd\t----------------" +
                std::string(kConstant) + "\r\n" + "A\txy\t\t----------------" +
                kConstant + "\r\n");
  EXPECT_EQ(RecordCount, 2);
}

}  // namespace
