#include "app/check.h"

#include <cstring>
#include <memory>

#include "app/file_checks.h"
#include "convert/export_reader.h"
#include "convert/line_findings.h"
#include "convert/list_writer.h"
#include "convert/parse.h"
#include "platform/platform.h"
#include "textio/ascii.h"
#include "textio/console.h"
#include "textio/io_check.h"

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceEncoding = 0x00403010;
constexpr std::uint32_t kPlaceMark = 0x00403020;
constexpr std::uint32_t kPlaceEndTest = 0x00403030;
constexpr std::uint32_t kPlaceReadLine = 0x00403040;
constexpr std::uint32_t kPlaceRestOfData = 0x00403050;
constexpr std::uint32_t kPlaceFinding = 0x00403060;
constexpr std::uint32_t kPlaceSummary = 0x00403070;
constexpr std::uint32_t kPlaceOpen = 0x00403090;
constexpr std::uint32_t kPlaceClose = 0x004030A0;
constexpr std::uint32_t kPlaceInUse = 0x004030B0;
constexpr std::uint32_t kPlaceLastWrite = 0x004030C0;

constexpr int kStatusFindings = 1;
constexpr int kStatusNotFound = 2;
// A list another run (or a standard stream of this one) holds for writing
// could not be read: it outweighs the other two.
constexpr int kStatusInUse = platform::kErrorSharingViolation;

// The members met so far in one list, letter case aside, each with the
// line of its first appearance: an open-addressing table of 96-bit hashes
// of the upper-cased members. No member is copied, so a million members
// take 32 MiB; two different members share a hash with a chance below one
// in 10^16 on such a list.
struct SeenMember {
  std::uint64_t hash;
  std::uint32_t check;  // 32 more bits of the hash
  std::uint32_t line;   // 0: a free slot
};

struct MemberIndex {
  std::vector<SeenMember> slots = std::vector<SeenMember>(1024);
  std::size_t count = 0;
  std::string upper;  // scratch: the member looked up, upper-cased
};

// The 64-bit finaliser of MurmurHash3: every input bit moves every output
// bit.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  return x ^ x >> 33;
}

// Two independent 64-bit lanes over the text, eight bytes a step, each
// step mixed by a multiplication and a shift, both lanes finished by Mix.
void HashOf(std::string_view text, std::uint64_t* hash, std::uint32_t* check) {
  std::uint64_t a = 0x9E3779B97F4A7C15u ^ text.size();
  std::uint64_t b = 0xD6E8FEB86659FD93u + text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    a = (a ^ word) * 0xBF58476D1CE4E5B9u;
    a ^= a >> 31;
    b = (b + word) * 0x9FB21C651E98DF25u;
    b ^= b >> 29;
  }
  std::uint64_t last = 0;
  std::memcpy(&last, text.data() + i, text.size() - i);
  *hash = Mix(a ^ last);
  *check = static_cast<std::uint32_t>(Mix(b + last) >> 32);
}

void Grow(MemberIndex* index) {
  std::vector<SeenMember> old(index->slots.size() * 2);
  old.swap(index->slots);
  std::size_t mask = index->slots.size() - 1;
  for (const SeenMember& seen : old) {
    if (seen.line != 0) {
      std::size_t at = static_cast<std::size_t>(seen.hash) & mask;
      while (index->slots[at].line != 0) {
        at = (at + 1) & mask;
      }
      index->slots[at] = seen;
    }
  }
}

// A member about to be looked up: its hash. Its slot is asked of the memory
// at once (a prefetch), so that the lookups of a group of lines wait for the
// memory together.
struct MemberKey {
  std::uint64_t hash;
  std::uint32_t check;
};

MemberKey KeyOf(MemberIndex* index, std::string_view member) {
  // The scratch storage only grows, so that no member costs a resize.
  std::string& storage = index->upper;
  if (storage.size() < member.size()) {
    storage.resize(member.size());
  }
  char* upper_bytes = storage.data();
  for (std::size_t i = 0; i < member.size(); ++i) {
    upper_bytes[i] = UpperAscii(member[i]);
  }
  std::string_view upper(storage.data(), member.size());
  MemberKey key;
  HashOf(upper, &key.hash, &key.check);
  std::size_t mask = index->slots.size() - 1;
  __builtin_prefetch(&index->slots[static_cast<std::size_t>(key.hash) & mask]);
  return key;
}

// The line on which the member of `key` first appeared, letter case aside;
// 0 when it is new, and then it is kept as met on `line` (unless the line
// is past 4294967295, where no more members are kept).
std::uint64_t EarlierLine(MemberIndex* index, const MemberKey& key,
                          std::uint64_t line) {
  std::size_t mask = index->slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(key.hash) & mask;
  for (; index->slots[at].line != 0; at = (at + 1) & mask) {
    const SeenMember& seen = index->slots[at];
    if (seen.hash == key.hash && seen.check == key.check) {
      return seen.line;
    }
  }
  if (line > UINT32_MAX) {
    return 0;
  }
  index->slots[at] = {key.hash, key.check, static_cast<std::uint32_t>(line)};
  if (++index->count * 2 > index->slots.size()) {
    Grow(index);
  }
  return 0;
}

struct Report {
  std::string_view name;
  TextOutput* out;
  ListTally* tally;
  std::string line;          // the finding line being built
  bool export_list = false;  // read by --columns: records, not lines
};

// Starts the finding line "NAME:LINE: KIND: " in report->line.
std::string* StartFinding(Report* report, std::uint64_t line,
                          std::string_view kind) {
  std::string* text = &report->line;
  text->assign(report->name.data(), report->name.size());
  *text += ':';
  *text += std::to_string(line);
  *text += ": ";
  text->append(kind.data(), kind.size());
  *text += ": ";
  return text;
}

void WriteFinding(Report* report) {
  WriteText(report->out, report->line);
  WriteLineEnd(report->out);
  EndWriteStatement(report->out);
  CheckIo(kPlaceFinding);
  ++report->tally->findings;
}

void WriteSummary(const Report& report) {
  const ListTally& tally = *report.tally;
  TextOutput* out = report.out;
  WriteText(out, report.name);
  WriteText(out, ": " + std::to_string(tally.lines) + " lines, " +
                     std::to_string(tally.members) + " members, " +
                     std::to_string(tally.empty) +
                     (report.export_list ? " empty records skipped, "
                                         : " empty lines skipped, ") +
                     std::to_string(tally.findings) + " findings");
  WriteLineEnd(out);
  EndWriteStatement(out);
  CheckIo(kPlaceSummary);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The first bytes, as many as those beginnings need: one byte more at a
// time, and only while the bytes so far may still grow into one of them, so
// that a source that does not end (a pipe, a terminal) is not waited on for
// bytes a short list never sends.
std::string_view FirstBytes(TextInput* in) {
  const std::string marked_header =
      std::string(kUtf8Mark) + std::string(kListHeaderStart);
  const std::string_view beginnings[] = {"\xFF\xFE", "\xFE\xFF",
                                         kListHeaderStart, marked_header};
  std::string_view start;
  for (std::size_t n = 1; n <= marked_header.size(); ++n) {
    start = PeekTextInput(in, n);
    bool grows = false;
    for (std::string_view beginning : beginnings) {
      grows =
          grows || (beginning.size() > n && beginning.substr(0, n) == start);
    }
    if (start.size() < n || !grows) {
      break;
    }
  }
  return start;
}

// What the conversion refuses to read as a member list (a named file), told
// as a finding at line 1, after which the list is not examined further:
// UTF-16 text, which begins with its byte-order mark FF FE or FE FF, and a
// list membership file, the output of a conversion (also after a UTF-8
// byte-order mark, as an editor may save it).
bool FoundNoMemberList(TextInput* in, Report* report) {
  std::string_view start = FirstBytes(in);
  CheckIo(kPlaceEncoding);
  std::string_view two = start.substr(0, 2);
  std::string_view after_mark =
      start.substr(start.substr(0, 3) == kUtf8Mark ? 3 : 0);
  if (two == "\xFF\xFE" || two == "\xFE\xFF") {
    *StartFinding(report, 1, "encoding") +=
        std::string("the list begins with ") +
        (two == "\xFF\xFE" ? "FF FE" : "FE FF") +
        ", the mark of UTF-16 text: the conversion reads 8-bit text, so the "
        "list is not examined further";
  } else if (after_mark.substr(0, kListHeaderStart.size()) ==
             kListHeaderStart) {
    *StartFinding(report, 1, "not-a-list") +=
        "the file begins as a list membership file does: the conversion "
        "refuses it, so it is not examined further";
  } else {
    return false;
  }
  WriteFinding(report);
  return true;
}

// The bytes after the 0x1A that ends the data, which are never read. Only a
// disk file is read on to its end to count them: a pipe or a device may
// never end, and the conversion stops at the 0x1A, so the check does too and
// tells only of the bytes it holds already.
void ReportRestOfData(TextInput* in, Report* report, std::uint64_t line) {
  bool ends = platform::QueryFileKind(in->handle) == platform::FileKind::kDisk;
  std::uint64_t rest = CountBytesAfterEndOfData(in, ends);
  CheckIo(kPlaceRestOfData);
  if (rest != 0) {
    std::string* text = StartFinding(report, line, "end-of-data");
    *text += "a Ctrl-Z byte ends the data here: the ";
    *text += ends ? std::to_string(rest) + " bytes" : "bytes";
    *text += " after it are never read";
    WriteFinding(report);
  }
}

// What one line gave, from the moment it is read to the moment its
// findings are written. Of an export: one record, at its first line.
struct PendingLine {
  std::uint64_t number;
  bool dropped_cr;
  bool ends_data;
  bool member;
  MemberKey key;
  LineFindings findings;
  bool is_export;
  ExportFacts facts;  // of an export's record: what its reading did
};

// Lines are looked up in groups: the slots of a group's members are asked
// of the memory one after another, and the answers arrive together instead
// of one wait a line. Findings are written at the end of the group, in line
// order, so that a failed read loses at most the group's findings.
constexpr int kGroupSize = 16;

struct LineGroup {
  int count = 0;
  PendingLine lines[kGroupSize];
};

// Everything of one line that needs the line itself, which lies in the
// reader's buffer only until the next read.
void ExamineLine(TextInput* in, std::string_view line, MemberIndex* seen,
                 Report* report, PendingLine* pending) {
  pending->number = ++report->tally->lines;
  pending->dropped_cr = in->dropped_cr;
  pending->ends_data = in->ended_at_end_of_data;
  LineCut cut = CutMemberLine(line);
  pending->member = !cut.record.Member.empty();
  ++(pending->member ? report->tally->members : report->tally->empty);
  pending->findings.count = 0;
  pending->is_export = false;
  if (pending->member) {
    pending->key = KeyOf(seen, cut.record.Member);
    pending->findings = FindLineFindings(cut);
  }
}

// Of the findings of a member list's cut, those that an export's record can
// have: the mode, the flags, a control byte, a blank in the member. The
// others speak of commas and TABs the export reader has already dealt with.
LineFindings ExportLineFindings(const ExportRecord& record) {
  LineCut cut;
  cut.record = record.record;
  for (int i = 0; i < kLaterFields; ++i) {
    cut.field[i] = record.field[i];
  }
  LineFindings all = FindLineFindings(cut);
  LineFindings kept;
  for (int i = 0; i < all.count; ++i) {
    FindingKind kind = all.items[i].kind;
    if (kind == FindingKind::kMode || kind == FindingKind::kFlag ||
        kind == FindingKind::kControl || kind == FindingKind::kBlank) {
      kept.items[kept.count++] = all.items[i];
    }
  }
  return kept;
}

// Everything of one record of an export that needs the record itself.
void ExamineRecord(const ExportRecord& record, MemberIndex* seen,
                   Report* report, PendingLine* pending) {
  pending->number = record.facts.line;
  pending->dropped_cr = record.facts.dropped_cr;
  pending->ends_data = record.facts.ends_data;
  pending->member = !record.record.Member.empty();
  if (pending->member) {
    ++report->tally->members;
  } else if (record.facts.empty) {
    ++report->tally->empty;
  }
  pending->findings.count = 0;
  pending->is_export = true;
  pending->facts = record.facts;
  if (pending->member) {
    pending->key = KeyOf(seen, record.record.Member);
    pending->findings = ExportLineFindings(record);
  }
}

// "line ends", "TABs" or both, from MadeBlank bits.
std::string BlanksMade(unsigned char made) {
  return made == (kLineEndMadeBlank | kTabMadeBlank) ? "line ends and TABs"
         : made == kLineEndMadeBlank                 ? "line ends"
                                                     : "TABs";
}

// What the export reader did to a record, in the order of the kinds.
void ReportExportFacts(const PendingLine& pending, Report* report) {
  const ExportFacts& facts = pending.facts;
  std::uint64_t number = pending.number;
  if (facts.quote_open) {
    *StartFinding(report, number, "open-quote") +=
        "a double quote in this record is never closed: its cell runs to "
        "the end of the data";
    WriteFinding(report);
  }
  if (!pending.member && !facts.empty) {
    *StartFinding(report, number, "skipped") +=
        "the member column is empty: the record is skipped";
    WriteFinding(report);
  }
  if (!pending.member) {
    return;
  }
  if (facts.member_blanks != 0) {
    *StartFinding(report, number, "blanks") +=
        BlanksMade(facts.member_blanks) + " inside the member became blanks";
    WriteFinding(report);
  }
  if (facts.description_blanks != 0) {
    *StartFinding(report, number, "blanks") +=
        BlanksMade(facts.description_blanks) +
        " inside the description became blanks";
    WriteFinding(report);
  }
  if (facts.description_kept != facts.description_size) {
    *StartFinding(report, number, "cut") +=
        "the description is " + std::to_string(facts.description_size) +
        " bytes long: it is cut to its first " +
        std::to_string(facts.description_kept);
    WriteFinding(report);
  }
}

// The findings of one examined line, in the order of the table of kinds.
void ReportLine(TextInput* in, const PendingLine& pending, MemberIndex* seen,
                Report* report) {
  std::uint64_t number = pending.number;
  std::uint64_t earlier =
      pending.member ? EarlierLine(seen, pending.key, number) : 0;
  if (pending.dropped_cr) {
    *StartFinding(report, number, "cr") +=
        "carriage returns without a line feed were dropped (lines that end "
        "in CR alone run together as one)";
    WriteFinding(report);
  }
  if (pending.ends_data) {
    // The last line: nothing has been read after it.
    ReportRestOfData(in, report, number);
  }
  if (pending.is_export) {
    ReportExportFacts(pending, report);
  }
  for (int i = 0; i < pending.findings.count; ++i) {
    const LineFinding& finding = pending.findings.items[i];
    AppendFindingText(
        finding, StartFinding(report, number, FindingKindName(finding.kind)));
    WriteFinding(report);
  }
  if (earlier != 0) {
    std::string* text = StartFinding(report, number, "duplicate");
    *text += "the same member as line ";
    *text += std::to_string(earlier);
    *text += ", letter case aside";
    WriteFinding(report);
  }
}

void ReportGroup(TextInput* in, LineGroup* group, MemberIndex* seen,
                 Report* report) {
  for (int i = 0; i < group->count; ++i) {
    ReportLine(in, group->lines[i], seen, report);
  }
  group->count = 0;
}

// A list not found outweighs findings.
int StatusAfter(int status, const ListTally& tally) {
  return tally.findings != 0 && status == 0 ? kStatusFindings : status;
}

// An export with no header that holds every named column, which the
// conversion refuses: told as a finding, after which the list is not
// examined further.
void ReportNoSuchColumn(const ExportStart& start, Report* report) {
  std::string* text = StartFinding(
      report, start.first_line != 0 ? start.first_line : 1, "no-such-column");
  *text += "no record among the first ten holds the column \"";
  *text += start.missing_name;
  *text += "\": the conversion refuses the list. ";
  *text += FirstRecordColumns(start);
  WriteFinding(report);
}

// The records before the header, which are skipped.
void ReportBeforeHeader(const ExportStart& start, Report* report) {
  for (std::uint64_t line : start.skipped_lines) {
    *StartFinding(report, line, "skipped") +=
        "the record stands before the header (line " +
        std::to_string(start.header_line) + "): it is skipped";
    WriteFinding(report);
  }
}

// The records of an export, read as the conversion reads them.
void CheckExport(TextInput* in, const ColumnList& columns, Report* report) {
  ExportReader reader;
  OpenExportReader(&reader, in, columns);
  ExportStart start;
  if (!StartExport(&reader, &start)) {
    report->tally->lines = reader.lines;
    ReportNoSuchColumn(start, report);
    return;
  }
  ReportBeforeHeader(start, report);
  MemberIndex seen;
  auto group = std::make_unique<LineGroup>();
  in->ended_at_end_of_data = false;
  ExportRecord record;
  while (ReadExportRecord(&reader, &record)) {
    ExamineRecord(record, &seen, report, &group->lines[group->count++]);
    if (group->count == kGroupSize) {
      ReportGroup(in, group.get(), &seen, report);
    }
  }
  ReportGroup(in, group.get(), &seen, report);
  report->tally->lines = reader.lines;
  if (!in->ended_at_end_of_data && PeekTextInput(in, 1) == "\x1a") {
    ReportRestOfData(in, report, reader.lines + 1);
  }
}

}  // namespace

ListTally CheckList(TextInput* in, std::string_view name, TextOutput* out,
                    const ColumnList& columns) {
  ListTally tally;
  Report report{name, out, &tally, std::string(), HasColumns(columns)};
  if (report.export_list) {
    if (!FoundNoMemberList(in, &report)) {
      CheckExport(in, columns, &report);
    }
  } else if (!FoundNoMemberList(in, &report)) {
    SkipByteOrderMark(in);
    CheckIo(kPlaceMark);
    MemberIndex seen;
    auto group = std::make_unique<LineGroup>();
    in->ended_at_end_of_data = false;
    for (;;) {
      bool at_end = InputAtEnd(in);
      CheckIo(kPlaceEndTest);
      if (at_end) {
        break;
      }
      std::string_view line = ReadInputLine(in);
      CheckIo(kPlaceReadLine);
      ExamineLine(in, line, &seen, &report, &group->lines[group->count++]);
      if (group->count == kGroupSize) {
        ReportGroup(in, group.get(), &seen, &report);
      }
    }
    ReportGroup(in, group.get(), &seen, &report);
    // A 0x1A right after a line end stands on a line of its own.
    if (!in->ended_at_end_of_data && PeekTextInput(in, 1) == "\x1a") {
      ReportRestOfData(in, &report, tally.lines + 1);
    }
  }
  WriteSummary(report);
  return tally;
}

namespace {

// A list held for writing elsewhere is reported as a missing one is, and
// the other lists are still checked; any other failure ends the run.
bool ListIsInUse(int code, std::string_view name) {
  if (code != platform::kErrorSharingViolation) {
    RecordFailure(code);
    CheckIo(kPlaceOpen);
    return false;
  }
  ConsoleWriteLine("ERROR -- File in use:  ", name);
  CheckIo(kPlaceInUse);
  return true;
}

// Findings written to a list, or to the file standard input reads, would be
// read back as members.
void KeepFindingsOffLists(const std::vector<std::string>& names) {
  if (names.empty()) {
    KeepConsoleOffFile("");
  }
  for (const std::string& name : names) {
    if (IsUsableName(name)) {
      KeepConsoleOffFile(name);
    }
  }
}

int CheckStandardInput(int status, const ColumnList& columns) {
  if (ListIsInUse(platform::HoldStandardInputForReading(),
                  kStandardInputName)) {
    return kStatusInUse;
  }
  return StatusAfter(
      status, CheckList(StandardInput(), kStandardInputName, StandardOutput(),
                        columns));
}

int CheckNamedList(const std::string& name, TextInput* list, int status,
                   const ColumnList& columns) {
  if (!CheckInputFile(name)) {
    return status == kStatusInUse ? status : kStatusNotFound;
  }
  platform::FileHandle file = platform::kNoFile;
  if (ListIsInUse(platform::OpenForReading(name, &file),
                  platform::NameForConsole(name))) {
    return kStatusInUse;
  }
  OpenTextInput(list, file);
  status = StatusAfter(status, CheckList(list, platform::NameForConsole(name),
                                         StandardOutput(), columns));
  RecordFailure(platform::CloseFile(file));
  CheckIo(kPlaceClose);
  return status;
}

}  // namespace

void RunCheck(const std::vector<std::string>& names,
              const ColumnList& columns) {
  KeepFindingsOffLists(names);
  int status = 0;
  if (names.empty()) {
    status = CheckStandardInput(status, columns);
  }
  TextInput list;
  for (const std::string& name : names) {
    status = CheckNamedList(name, &list, status, columns);
  }
  // The findings are the product: their last write is checked too.
  FlushTextOutput(StandardOutput());
  CheckIo(kPlaceLastWrite);
  FlushOutputAndExit(status);
}
