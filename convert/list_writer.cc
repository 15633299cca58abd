#include "convert/list_writer.h"

#include "textio/io_check.h"

std::int64_t RecordCount = 0;

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceHeader = 0x00402010;
constexpr std::uint32_t kPlaceMark = 0x00402020;
constexpr std::uint32_t kPlaceEndTest = 0x00402030;
constexpr std::uint32_t kPlaceReadLine = 0x00402040;
constexpr std::uint32_t kPlaceMemberLine = 0x00402050;

constexpr std::string_view kHeaderStart =
    "# Quorvex List Membership File for list '";
constexpr std::string_view kConstantColumns =
    "00000000\t000101000000\t000101000000\t000101000000";
constexpr std::string_view kFlagPadding = "--------------";

void WriteMemberLine(TextOutput* out, const std::string& line) {
  WriteText(out, line);
  WriteLineEnd(out);
  EndWriteStatement(out);
  CheckIo(kPlaceMemberLine);
}

}  // namespace

void WriteListHeader(TextOutput* out, std::string_view list_name) {
  WriteText(out, kHeaderStart);
  WriteText(out, list_name);
  WriteText(out, "'");
  WriteLineEnd(out);
  EndWriteStatement(out);
  CheckIo(kPlaceHeader);
}

void FormatMemberLineInto(const MemberRecord& record, std::string* line) {
  line->clear();
  line->reserve(68 + record.Member.size() + record.Description.size());
  line->push_back(record.Mode);
  line->push_back('\t');
  line->append(record.Member);
  line->push_back('\t');
  line->append(record.Description);
  line->push_back('\t');
  line->push_back(record.FlagD);
  line->push_back(record.FlagN);
  line->append(kFlagPadding);
  line->push_back('\t');
  line->append(kConstantColumns);
}

std::string FormatMemberLine(const MemberRecord& record) {
  std::string line;
  FormatMemberLineInto(record, &line);
  return line;
}

void ConvertRecords(TextInput* in, TextOutput* out,
                    std::string_view list_name) {
  RecordCount = 0;
  WriteListHeader(out, list_name);
  SkipByteOrderMark(in);
  CheckIo(kPlaceMark);
  std::string input_line;
  std::string member_line;
  MemberRecord record;
  for (;;) {
    bool at_end = TextAtEnd(in);
    CheckIo(kPlaceEndTest);
    if (at_end) {
      return;
    }
    ReadTextLine(in, &input_line);
    CheckIo(kPlaceReadLine);
    ParseMemberLineInto(input_line, &record);
    if (record.Member.empty()) {
      continue;  // an empty line would make a broken entry for the server
    }
    FormatMemberLineInto(record, &member_line);
    WriteMemberLine(out, member_line);
    ++RecordCount;
  }
}
