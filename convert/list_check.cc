#include "convert/list_check.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "convert/export_reader.h"
#include "convert/list_causes.h"
#include "convert/list_writer.h"
#include "convert/member_index.h"
#include "convert/parse.h"
#include "textio/io_check.h"
#include "textio/list_lines.h"

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceListStart = 0x00403010;
constexpr std::uint32_t kPlaceRestOfData = 0x00403050;
constexpr std::uint32_t kPlaceFinding = 0x00403060;
constexpr std::uint32_t kPlaceSummary = 0x00403070;
constexpr std::uint32_t kPlaceMore = 0x00403080;

// How many bytes after a Ctrl-Z that ends the data are shown.
constexpr std::size_t kShownRest = 48;

// A finding kept until the list's causes are known, which come first.
struct HeldFinding {
  std::uint64_t line;
  FindingKind kind;
  std::uint64_t ordinal;  // how many of its kind came before it
  std::string text;
};

struct Report {
  const CheckSettings* settings;
  ListTally* tally;
  TextOutput* out;
  std::vector<HeldFinding> held;
};

bool IsExport(const CheckSettings& settings) {
  return settings.columns != nullptr && HasColumns(*settings.columns);
}

// Counts a finding of `kind` on `line`; returns where its text goes, or
// null when it will not be printed, so that no text is built for it.
std::string* Hold(Report* report, std::uint64_t line, FindingKind kind) {
  std::uint64_t ordinal = report->tally->of_kind[static_cast<int>(kind)]++;
  ++report->tally->findings;
  if (!report->settings->all && ordinal >= kShownPerKind) {
    return nullptr;
  }
  report->held.push_back({line, kind, ordinal, std::string()});
  return &report->held.back().text;
}

void WriteReportLine(Report* report, std::string_view text,
                     std::uint32_t place) {
  WriteText(report->out, text);
  WriteLineEnd(report->out);
  EndWriteStatement(report->out);
  CheckIo(place);
}

void WriteFinding(Report* report, std::uint64_t line, FindingKind kind,
                  std::string_view text) {
  std::string whole(report->settings->name);
  whole += ':';
  whole += std::to_string(line);
  whole += ": ";
  whole += FindingKindName(kind);
  whole += ": ";
  whole += text;
  WriteReportLine(report, whole, kPlaceFinding);
}

// What the first bytes of the list show, and what the conversion does with
// such a list: true when it refuses it, and then the list is not examined
// further.
bool CheckListStart(TextInput* in, Report* report) {
  std::string_view first_bytes = PeekListStart(in);
  CheckIo(kPlaceListStart);
  ListStart start = ListStartOf(first_bytes);
  if (start == ListStart::kMemberList) {
    return false;
  }
  bool refused = ExaminesListStart(in);
  FindingKind kind = start == ListStart::kUtf16 ? FindingKind::kEncoding
                                                : FindingKind::kNotAList;
  std::string* text = Hold(report, 1, kind);  // the first of its kind
  if (kind == FindingKind::kEncoding) {
    *text = "the list begins with ";
    *text += first_bytes.front() == '\xFF' ? "FF FE" : "FE FF";
    *text += ", the mark of UTF-16 text";
  } else {
    *text = "the list begins as a list membership file does (";
    AppendShownValue(first_bytes, text);
    *text += ")";
  }
  *text += refused ? ": the conversion refuses it, so it is not examined "
                     "further"
           : kind == FindingKind::kEncoding
               ? ": from standard input or a pipe the conversion reads it as "
                 "8-bit text all the same"
               : ": from standard input or a pipe the conversion converts it "
                 "all the same, its first line a member";
  return refused;
}

// The bytes after the 0x1A that ends the data, which are never read. Only a
// disk file is read on to its end to count them and show their start: a
// pipe or a device may never end, and the conversion stops at the 0x1A, so
// the check does too and tells only of the bytes it holds already.
void CheckRestOfData(TextInput* in, Report* report, std::uint64_t line) {
  bool ends = platform::QueryFileKind(in->handle) == platform::FileKind::kDisk;
  std::string shown;
  if (ends) {
    shown = PeekTextInput(in, kShownRest + 1).substr(1);
  }
  std::uint64_t rest = CountBytesAfterEndOfData(in, ends);
  CheckIo(kPlaceRestOfData);
  if (rest == 0) {
    return;
  }
  if (std::string* text = Hold(report, line, FindingKind::kDataEnd)) {
    *text = "a Ctrl-Z byte ends the data here: the ";
    *text += ends ? std::to_string(rest) + " bytes" : "bytes";
    *text += " after it are never read";
    if (ends) {
      *text += ": ";
      AppendShownValue(shown, text);
    }
  }
}

// What the list's state is while its lines are read.
struct ListState {
  MemberIndex seen;
  // The line that a 0x1A ended, and where its findings begin among those
  // held; 0: none.
  std::uint64_t data_end_line = 0;
  std::size_t data_end_at = 0;
  LineFindings findings;  // of the line at hand
  ListShape shape;
};

// The bytes after a 0x1A are counted only once the list's loop has ended
// there: the reader must still see the 0x1A to end the data, and a source
// that does not end is never read past it.
void NoteDataEnd(ListState* state, std::uint64_t line, std::size_t held_at) {
  state->data_end_line = line;
  state->data_end_at = held_at;
}

// After the list's loop: the finding of the bytes after the 0x1A goes among
// its line's, after the reader's; a 0x1A right after a line end stands on a
// line of its own.
void CheckDataEnd(TextInput* in, const ListState& state, Report* report) {
  if (state.data_end_line != 0) {
    std::size_t before = report->held.size();
    CheckRestOfData(in, report, state.data_end_line);
    std::rotate(report->held.begin() + state.data_end_at,
                report->held.begin() + before, report->held.end());
  } else if (PeekTextInput(in, 1) == "\x1a") {
    CheckRestOfData(in, report, report->tally->lines + 1);
  }
}

// `key` is the member's, taken at the start of its line's work.
void CheckDuplicate(std::string_view member, const MemberKey& key,
                    std::uint64_t number, ListState* state, Report* report) {
  std::uint64_t earlier = EarlierLine(&state->seen, key, number);
  if (earlier != 0) {
    if (std::string* text = Hold(report, number, FindingKind::kDuplicate)) {
      *text = "the member ";
      AppendShownValue(member, text);
      *text += " is the member of line " + std::to_string(earlier) +
               " too, letter case aside";
    }
  }
}

// The findings of an export's record that its columns leave possible: the
// mode, the flags, a control byte and the address. The others speak of
// commas, quotes and TABs the export reader has already dealt with.
bool IsExportKind(FindingKind kind) {
  return kind == FindingKind::kMode || kind == FindingKind::kModeWord ||
         kind == FindingKind::kFlag || kind == FindingKind::kControl ||
         kind == FindingKind::kAddress;
}

// The findings of a member's cut (of an export's record, only the kinds its
// columns leave possible), then whether the member was met before.
void CheckCut(const LineCut& cut, const MemberKey& key, bool of_export,
              std::uint64_t number, ListState* state, Report* report) {
  LineFindings& findings = state->findings;
  FindLineFindings(cut, &findings);
  for (int i = 0; i < findings.count; ++i) {
    const LineFinding& finding = findings.items[i];
    if (of_export && !IsExportKind(finding.kind)) {
      continue;
    }
    if (std::string* text = Hold(report, number, finding.kind)) {
      AppendFindingText(finding, text);
    }
  }
  CheckDuplicate(cut.record.Member, key, number, state, report);
}

void CheckMember(std::string_view line, const LineCut& cut, ListState* state,
                 Report* report) {
  std::uint64_t number = report->tally->lines;
  std::string_view member = cut.record.Member;
  MemberKey key = KeyOf(state->seen, member);
  NoteListLine(&state->shape, number, line, member);
  CheckCut(cut, key, false, number, state, report);
}

// One line: its findings in the order of the kinds, the reader's first.
void CheckLine(TextInput* in, std::string_view line, ListState* state,
               Report* report) {
  std::uint64_t number = ++report->tally->lines;
  if (in->dropped_cr) {
    if (std::string* text = Hold(report, number, FindingKind::kCr)) {
      *text = "carriage returns without a line feed were dropped from ";
      AppendShownValue(line, text);
      *text += " (lines that end in CR alone run together as one)";
    }
  }
  std::size_t after_reader = report->held.size();
  LineCut cut = CutMemberLine(line);
  if (cut.record.Member.empty()) {
    ++report->tally->empty;
  } else {
    ++report->tally->members;
    CheckMember(line, cut, state, report);
  }
  if (in->ended_at_end_of_data) {
    NoteDataEnd(state, number, after_reader);
  }
}

// "line ends", "TABs" or both, from MadeBlank bits.
std::string_view BlanksMade(unsigned char made) {
  return made == (kLineEndMadeBlank | kTabMadeBlank) ? "line ends and TABs"
         : made == kLineEndMadeBlank                 ? "line ends"
                                                     : "TABs";
}

void CheckBlanks(unsigned char made, std::string_view holder,
                 std::string_view value, std::uint64_t number, Report* report) {
  if (made == 0) {
    return;
  }
  if (std::string* text = Hold(report, number, FindingKind::kBlanks)) {
    *text += BlanksMade(made);
    *text += " inside the ";
    *text += holder;
    *text += " became blanks: ";
    AppendShownValue(value, text);
  }
}

// What the export reader did to a record, in the order of the kinds.
void CheckExportFacts(const ExportRecord& record, Report* report) {
  const ExportFacts& facts = record.facts;
  std::uint64_t number = facts.line;
  std::string_view member = record.record.Member;
  std::string_view description = record.record.Description;
  if (facts.quote_open) {
    if (std::string* text = Hold(report, number, FindingKind::kOpenQuote)) {
      *text =
          "a double quote in this record is never closed: its cell runs "
          "to the end of the data (the member ";
      AppendShownValue(member, text);
      *text += ")";
    }
  }
  if (member.empty()) {
    if (!facts.empty) {
      if (std::string* text = Hold(report, number, FindingKind::kSkipped)) {
        *text =
            "the member column is empty: the record is skipped (its "
            "description ";
        AppendShownValue(description, text);
        *text += ")";
      }
    }
    return;
  }
  CheckBlanks(facts.member_blanks, "member", member, number, report);
  CheckBlanks(facts.description_blanks, "description", description, number,
              report);
  if (facts.description_kept != facts.description_size) {
    if (std::string* text = Hold(report, number, FindingKind::kCut)) {
      *text = "the description ";
      AppendShownValue(description, text);
      *text += " is " + std::to_string(facts.description_size) +
               " bytes long: it is cut to its first " +
               std::to_string(facts.description_kept);
    }
  }
}

void CheckExportRecord(const ExportRecord& record, ListState* state,
                       Report* report) {
  const ExportFacts& facts = record.facts;
  std::uint64_t number = facts.line;
  std::string_view member = record.record.Member;
  if (facts.dropped_cr) {
    if (std::string* text = Hold(report, number, FindingKind::kCr)) {
      *text =
          "carriage returns without a line feed were dropped from the "
          "record of the member ";
      AppendShownValue(member, text);
    }
  }
  std::size_t after_reader = report->held.size();
  if (!member.empty()) {
    ++report->tally->members;
  } else if (facts.empty) {
    ++report->tally->empty;
  }
  CheckExportFacts(record, report);
  if (!member.empty()) {
    MemberKey key = KeyOf(state->seen, member);
    CheckCut(CutFromFields(member, record.field), key, true, number, state,
             report);
  }
  if (facts.ends_data) {
    NoteDataEnd(state, number, after_reader);
  }
}

// An export with no header that holds every named column, which the
// conversion refuses; the list is not examined further.
void CheckNoSuchColumn(const ExportStart& start, Report* report) {
  std::string* text = Hold(report, start.first_line != 0 ? start.first_line : 1,
                           FindingKind::kNoSuchColumn);
  *text = "no record among the first ten holds the column ";
  AppendShownValue(start.missing_name, text);
  *text += ": the conversion refuses the list. ";
  *text += FirstRecordColumns(start);
}

// The records of an export, read as the conversion reads them.
void CheckExport(TextInput* in, const ColumnList& columns, Report* report) {
  ExportReader reader;
  OpenExportReader(&reader, in, columns);
  ExportStart start;
  if (!StartExport(&reader, &start)) {
    report->tally->lines = reader.lines;
    CheckNoSuchColumn(start, report);
    return;
  }
  for (std::size_t i = 0; i < start.skipped_lines.size(); ++i) {
    std::uint64_t line = start.skipped_lines[i];
    if (std::string* text = Hold(report, line, FindingKind::kSkipped)) {
      *text = "the record ";
      AppendShownValue(start.skipped_cells[i], text);
      *text += " stands before the header (line " +
               std::to_string(start.header_line) + "): it is skipped";
    }
  }
  auto state = std::make_unique<ListState>();
  ExportRecord record;
  while (ReadExportRecord(&reader, &record)) {
    CheckExportRecord(record, state.get(), report);
  }
  report->tally->lines = reader.lines;
  CheckDataEnd(in, *state, report);
}

// The lines of a member list, and then the causes found in it.
void CheckMemberList(TextInput* in, Report* report, ListCauses* causes) {
  auto state = std::make_unique<ListState>();
  StartList(in);
  std::string_view line;
  while (NextListLine(in, &line)) {
    CheckLine(in, line, state.get(), report);
  }
  CheckDataEnd(in, *state, report);
  *causes = FindListCauses(state->shape, report->settings->file);
  ListTally* tally = report->tally;
  tally->of_kind[static_cast<int>(FindingKind::kCause)] +=
      causes->causes.size();
  tally->findings += causes->causes.size();
}

// The causes are printed whole, so they have no line of their own here.
void WriteMoreLines(Report* report, std::uint64_t limit) {
  for (int kind = 0; kind < kFindingKinds; ++kind) {
    std::uint64_t count = report->tally->of_kind[kind];
    if (count > limit && kind != static_cast<int>(FindingKind::kCause)) {
      std::string text(report->settings->name);
      text += ": ";
      text += FindingKindName(static_cast<FindingKind>(kind));
      text += ": " + std::to_string(count - limit) +
              " more not shown (rostrix --check=all shows every finding)";
      WriteReportLine(report, text, kPlaceMore);
    }
  }
}

// "NAME: L lines, M members, E empty lines skipped, F findings", and the
// count of each kind found, the most frequent first.
void WriteSummary(Report* report) {
  const ListTally& tally = *report->tally;
  std::string text(report->settings->name);
  text += ": " + std::to_string(tally.lines) + " lines, " +
          std::to_string(tally.members) + " members, " +
          std::to_string(tally.empty) +
          (IsExport(*report->settings) ? " empty records skipped, "
                                       : " empty lines skipped, ") +
          std::to_string(tally.findings) + " findings";
  int kinds[kFindingKinds];
  for (int kind = 0; kind < kFindingKinds; ++kind) {
    kinds[kind] = kind;
  }
  std::stable_sort(kinds, kinds + kFindingKinds, [&](int a, int b) {
    return tally.of_kind[a] > tally.of_kind[b];
  });
  const char* open = " (";
  for (int kind : kinds) {
    if (tally.of_kind[kind] != 0) {
      text += open + std::to_string(tally.of_kind[kind]) + " ";
      text += FindingKindName(static_cast<FindingKind>(kind));
      open = ", ";
    }
  }
  if (tally.findings != 0) {
    text += ")";
  }
  WriteReportLine(report, text, kPlaceSummary);
}

// The causes first, then the findings held, each kind up to its limit.
void WriteFindings(Report* report, const ListCauses& causes) {
  for (const Cause& cause : causes.causes) {
    WriteFinding(report, cause.line, FindingKind::kCause, cause.text);
  }
  std::uint64_t limit = report->settings->all ? UINT64_MAX
                        : causes.throughout   ? kShownPerKindWithCommand
                                              : kShownPerKind;
  for (const HeldFinding& held : report->held) {
    if (held.ordinal < limit) {
      WriteFinding(report, held.line, held.kind, held.text);
    }
  }
  WriteMoreLines(report, limit);
}

}  // namespace

ListTally CheckList(TextInput* in, const CheckSettings& settings,
                    TextOutput* out) {
  ListTally tally;
  Report report{&settings, &tally, out, {}};
  ListCauses causes;
  if (CheckListStart(in, &report)) {
    // refused: not examined further
  } else if (IsExport(settings)) {
    CheckExport(in, *settings.columns, &report);
  } else {
    CheckMemberList(in, &report, &causes);
  }
  WriteFindings(&report, causes);
  WriteSummary(&report);
  return tally;
}
