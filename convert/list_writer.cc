#include "convert/list_writer.h"

#include <cstring>

#include "textio/io_check.h"

std::int64_t RecordCount = 0;

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceHeader = 0x00402010;
constexpr std::uint32_t kPlaceMark = 0x00402020;
constexpr std::uint32_t kPlaceEndTest = 0x00402030;
constexpr std::uint32_t kPlaceReadLine = 0x00402040;
constexpr std::uint32_t kPlaceMemberLine = 0x00402050;

// Everything after the description: a TAB, the flags column (its first two
// characters are set per line, fourteen hyphens follow), a TAB and the four
// constant columns.
constexpr std::string_view kLineTail =
    "\t----------------"
    "\t00000000\t000101000000\t000101000000\t000101000000";
static_assert(kLineTail.size() == 1 + 16 + 1 + 8 + 3 * (1 + 12));

char* Put(char* p, std::string_view text) {
  if (!text.empty()) {
    std::memcpy(p, text.data(), text.size());
  }
  return p + text.size();
}

// The member, a TAB and the description. Where the two are one comma apart
// in the input line, as SplitMemberLine leaves them, they are copied in one
// piece and the comma becomes the TAB.
char* PutMemberAndDescription(char* p, std::string_view member,
                              std::string_view description) {
  auto member_end =
      reinterpret_cast<std::uintptr_t>(member.data()) + member.size();
  if (reinterpret_cast<std::uintptr_t>(description.data()) == member_end + 1) {
    std::size_t size = member.size() + 1 + description.size();
    std::memcpy(p, member.data(), size);
    p[member.size()] = '\t';
    return p + size;
  }
  p = Put(p, member);
  *p++ = '\t';
  return Put(p, description);
}

// Writes the member line for `fields`, then `end`, into `storage`, which
// grows as needed and never shrinks, so that a line costs no resizing;
// returns the bytes written.
std::string_view FillMemberLine(const MemberFields& fields,
                                std::string_view end, std::string* storage) {
  std::size_t size = 3 + fields.Member.size() + fields.Description.size() +
                     kLineTail.size() + end.size();
  if (storage->size() < size) {
    storage->resize(size);
  }
  char* p = &(*storage)[0];
  *p++ = fields.Mode;
  *p++ = '\t';
  p = PutMemberAndDescription(p, fields.Member, fields.Description);
  Put(p, kLineTail);
  p[1] = fields.FlagD;
  p[2] = fields.FlagN;
  Put(p + kLineTail.size(), end);
  return std::string_view(storage->data(), size);
}

// `line` holds the member line and its line end, written in one piece: the
// same bytes and the same write calls as the two one after the other.
void WriteMemberLine(TextOutput* out, std::string_view line) {
  WriteText(out, line);
  EndWriteStatement(out);
  CheckIo(kPlaceMemberLine);
}

}  // namespace

void WriteListHeader(TextOutput* out, std::string_view list_name) {
  WriteText(out, kListHeaderStart);
  WriteText(out, list_name);
  WriteText(out, "'");
  WriteLineEnd(out);
  EndWriteStatement(out);
  CheckIo(kPlaceHeader);
}

void FormatMemberLineInto(const MemberFields& fields, std::string* line) {
  line->resize(FillMemberLine(fields, {}, line).size());
}

std::string_view FormatMemberLineWithEnd(const MemberFields& fields,
                                         std::string* storage) {
  return FillMemberLine(fields, kLineEnd, storage);
}

void FormatMemberLineInto(const MemberRecord& record, std::string* line) {
  MemberFields fields;
  fields.Member = record.Member;
  fields.Description = record.Description;
  fields.Mode = record.Mode;
  fields.FlagD = record.FlagD;
  fields.FlagN = record.FlagN;
  FormatMemberLineInto(fields, line);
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
  // Storage lives across lines, and the fields stay in the input line: a
  // line of any length is held twice at most, as read and as written.
  std::string line_storage;
  std::string member_line_storage;
  MemberFields fields;
  for (;;) {
    bool at_end = TextAtEnd(in);
    CheckIo(kPlaceEndTest);
    if (at_end) {
      return;
    }
    std::string_view input_line = ReadTextLineView(in, &line_storage);
    CheckIo(kPlaceReadLine);
    SplitMemberLine(input_line, &fields);
    if (fields.Member.empty()) {
      continue;  // an empty line would make a broken entry for the server
    }
    WriteMemberLine(out, FormatMemberLineWithEnd(fields, &member_line_storage));
    ++RecordCount;
  }
}
