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

void Put(char* p, std::string_view text) {
  if (!text.empty()) {
    std::memcpy(p, text.data(), text.size());
  }
}

void WriteMemberLine(TextOutput* out, std::string_view line) {
  WriteText(out, line);
  WriteLineEnd(out);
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

std::string_view FormatMemberLine(const MemberRecord& record,
                                  std::string* storage) {
  std::size_t description_at = 2 + record.Member.size() + 1;
  std::size_t tail_at = description_at + record.Description.size();
  std::size_t size = tail_at + kLineTail.size();
  if (storage->size() < size) {
    storage->resize(size);
  }
  char* p = &(*storage)[0];
  p[0] = record.Mode;
  p[1] = '\t';
  Put(p + 2, record.Member);
  p[description_at - 1] = '\t';
  Put(p + description_at, record.Description);
  Put(p + tail_at, kLineTail);
  p[tail_at + 1] = record.FlagD;
  p[tail_at + 2] = record.FlagN;
  return std::string_view(p, size);
}

void ConvertRecords(TextInput* in, TextOutput* out,
                    std::string_view list_name) {
  RecordCount = 0;
  WriteListHeader(out, list_name);
  SkipByteOrderMark(in);
  CheckIo(kPlaceMark);
  std::string storage;  // grows to the longest member line, for every line
  for (;;) {
    bool at_end = InputAtEnd(in);
    CheckIo(kPlaceEndTest);
    if (at_end) {
      return;
    }
    std::string_view line = ReadInputLine(in);
    CheckIo(kPlaceReadLine);
    MemberRecord record = ParseMemberLine(line);
    if (record.Member.empty()) {
      continue;  // an empty line would make a broken entry for the server
    }
    WriteMemberLine(out, FormatMemberLine(record, &storage));
    ++RecordCount;
  }
}

void ConvertExportRecords(ExportReader* reader, TextOutput* out,
                          std::string_view list_name) {
  RecordCount = 0;
  WriteListHeader(out, list_name);
  std::string storage;
  ExportRecord record;
  while (ReadExportRecord(reader, &record)) {
    if (record.record.Member.empty()) {
      continue;  // no member: the record is skipped
    }
    WriteMemberLine(out, FormatMemberLine(record.record, &storage));
    ++RecordCount;
  }
}
