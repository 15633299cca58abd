/*
 * Writes a list membership file. ListStartOf and PeekListStart classify a source's first bytes
 * without consuming them, and ExaminesListStart decides whether that look is taken at all. Both
 * conversion loops write the header, then build each record that names a member in one reused
 * storage string, write it, run the I/O check and count it in RecordCount, which each loop first
 * resets to zero.
 */
#include "convert/list_writer.h"

#include <cstring>

#include "textio/console.h"
#include "textio/io_check.h"
#include "textio/list_lines.h"

// Reset at the start of either conversion loop, so it holds only the latest run's count.
std::int64_t RecordCount = 0;

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceHeader = 0x00402010;
constexpr std::uint32_t kPlaceMemberLine = 0x00402050;

// Everything after the description: a TAB, the flags column (its first two
// characters are set per line, fourteen hyphens follow), a TAB and the four
// constant columns.
constexpr std::string_view kLineTail =
    "\t----------------"
    "\t00000000\t000101000000\t000101000000\t000101000000";
// The line arithmetic relies on this length: 1 + 16 + 1 + 8 + 39 = 65 bytes, so every member line
// is 68 bytes plus its member and description.
static_assert(kLineTail.size() == 1 + 16 + 1 + 8 + 3 * (1 + 12));

// An empty view's data() may be null, and memcpy with a null pointer is undefined even for zero
// bytes, hence the test.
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

ListStart ListStartOf(std::string_view first_bytes) {
  std::string_view two = first_bytes.substr(0, 2);
  if (two == "\xFF\xFE" || two == "\xFE\xFF") {
    return ListStart::kUtf16;
  }
  if (first_bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    first_bytes.remove_prefix(kUtf8Mark.size());
  }
  // A shorter input gives a shorter substring that cannot equal the header, so a list such as "ab"
  // is a member list.
  return first_bytes.substr(0, kListHeaderStart.size()) == kListHeaderStart
             ? ListStart::kListFile
             : ListStart::kMemberList;
}

std::string_view PeekListStart(TextInput* in) {
  const std::string marked_header =
      std::string(kUtf8Mark) + std::string(kListHeaderStart);
  const std::string_view beginnings[] = {"\xFF\xFE", "\xFE\xFF",
                                         kListHeaderStart, marked_header};
  std::string_view start;
  // Peeks one byte more per round; a list starting "ab" stops after one byte, since no beginning
  // starts with "a", and "\xFF\xFE" stops at two, where no matching beginning is longer.
  for (std::size_t n = 1; n <= marked_header.size(); ++n) {
    start = PeekTextInput(in, n);
    bool grows = false;
    for (std::string_view beginning : beginnings) {
      grows =
          grows || (beginning.size() > n && beginning.substr(0, n) == start);
    }
    // At end of input the peek returns fewer than n bytes; either way the last peek is returned.
    if (start.size() < n || !grows) {
      break;
    }
  }
  return start;
}

bool ExaminesListStart(TextInput* in) {
  return !IsStandardInput(in) &&
         platform::QueryFileKind(in->handle) == platform::FileKind::kDisk;
}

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
  // For "list-admin" and "List administrator", description_at is 2 + 10 + 1 = 13, tail_at is 31
  // and size is 31 + 65 = 96.
  std::size_t description_at = 2 + record.Member.size() + 1;
  std::size_t tail_at = description_at + record.Description.size();
  std::size_t size = tail_at + kLineTail.size();
  // Bytes past `size` left by a longer earlier line stay in storage but fall outside the returned
  // view.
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
  // Replaces the two hyphens after the tail's leading TAB with the flags.
  p[tail_at + 1] = record.FlagD;
  p[tail_at + 2] = record.FlagN;
  return std::string_view(p, size);
}

void ConvertRecords(TextInput* in, TextOutput* out,
                    std::string_view list_name) {
  RecordCount = 0;
  WriteListHeader(out, list_name);
  StartList(in);
  std::string storage;  // grows to the longest member line, for every line
  std::string_view line;
  while (NextListLine(in, &line)) {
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
  // No StartList here: the reader is already past the export's header.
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
