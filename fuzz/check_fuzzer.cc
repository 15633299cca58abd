// The check of a list as `rostrix --check=all` runs it, on any bytes read
// with reads cut to random sizes, against the conversion of the same bytes:
// it never crashes; it counts the lines the reader cuts and exactly the
// member lines ConvertRecords writes; every finding of a line stands at the
// line whose member the conversion wrote there, and what it says the
// conversion made of the mode and the flags is what the conversion wrote;
// and the findings of the cut are exactly the facts the cut records, no
// more and no fewer, so that no rule is written a second time.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <vector>

#include "convert/list_check.h"
#include "convert/list_writer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/cut_reads.h"
#include "tests/support/lines.h"
#include "textio/io_check.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::size_t end;
  while ((end = text.find("\r\n", at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  FUZZ_CHECK(at == text.size());
  return lines;
}

std::string Shown(std::string_view value) {
  std::string text;
  AppendShownValue(value, &text);
  return text;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The findings of the cut's facts at one line, in the order the check
// prints a line's findings: "KIND", or "flag D" and "flag N".
std::vector<std::string> FactFindings(const LineCut& cut) {
  std::vector<std::string> kinds;
  if (cut.whole_line) {
    kinds.push_back("whole-line");
  }
  if (cut.window_cut >= 0) {
    kinds.push_back("cut");
  } else if (cut.extra_fields) {
    kinds.push_back("extra-fields");
  }
  if (cut.mode_defaulted) {
    kinds.push_back("mode");
  }
  if (cut.flag_unclear[0]) {
    kinds.push_back("flag D");
  }
  if (cut.flag_unclear[1]) {
    kinds.push_back("flag N");
  }
  return kinds;
}

struct Finding {
  std::string kind;
  std::string text;
};

// The findings the check printed, by line; the summary and "more" lines
// left out.
std::map<std::uint64_t, std::vector<Finding>> FindingsByLine(
    const std::vector<std::string>& report) {
  std::map<std::uint64_t, std::vector<Finding>> by_line;
  for (const std::string& line : report) {
    FUZZ_CHECK(line.compare(0, 5, "fuzz:") == 0);
    if (line.compare(0, 6, "fuzz: ") == 0) {
      continue;
    }
    std::size_t number_end = line.find(": ", 5);
    std::size_t kind_end = line.find(": ", number_end + 2);
    FUZZ_CHECK(number_end != std::string::npos &&
               kind_end != std::string::npos);
    std::uint64_t number = std::stoull(line.substr(5, number_end - 5));
    by_line[number].push_back(
        {line.substr(number_end + 2, kind_end - number_end - 2),
         line.substr(kind_end + 2)});
  }
  return by_line;
}

bool IsFlagD(const Finding& finding) {
  return finding.text.compare(0, 16, "the flag D field") == 0;
}

// The checks of one member line, cut as the conversion cuts it, against
// its member line in the output.
void CheckMemberLine(const LineCut& cut, const std::string& written,
                     const std::vector<Finding>& findings) {
  // The conversion wrote this line's record here.
  std::string storage;
  FUZZ_CHECK(written == FormatMemberLine(cut.record, &storage));
  std::string_view member = cut.record.Member;
  std::vector<std::string> told;
  for (const Finding& finding : findings) {
    if (finding.kind == "address" || finding.kind == "duplicate") {
      // Shown as the conversion wrote it: the finding is at its line.
      FUZZ_CHECK(Has(finding.text, "the member " + Shown(member)));
    }
    if (finding.kind == "mode" || finding.kind == "mode-word") {
      FUZZ_CHECK(finding.text.back() == cut.record.Mode);
    }
    if (finding.kind == "flag") {
      bool flag_d = IsFlagD(finding);
      FUZZ_CHECK((flag_d ? cut.record.FlagD : cut.record.FlagN) == '-');
      told.push_back(flag_d ? "flag D" : "flag N");
    } else if (finding.kind == "whole-line" || finding.kind == "cut" ||
               finding.kind == "extra-fields" || finding.kind == "mode") {
      told.push_back(finding.kind);
    }
  }
  // The cut's findings are exactly the facts the cut recorded.
  FUZZ_CHECK(told == FactFindings(cut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 300);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();

  int fd = OpenCutInput(text, read_sizes);
  TextInput in;
  OpenTextInput(&in, fd);
  bool refusable = ExaminesListStart(&in);
  ListTally tally;
  std::string report = Written([&](TextOutput* out) {
    tally = CheckList(&in, CheckSettings{"fuzz", "fuzz", true}, out);
  });
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  FUZZ_CHECK(tally.members + tally.empty == tally.lines);

  fd = OpenCutInput(text, {});
  OpenTextInput(&in, fd);
  std::vector<std::string> output = Split(
      Written([&](TextOutput* out) { ConvertRecords(&in, out, "fuzz"); }));
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);

  std::vector<std::string> report_lines = Split(report);
  std::string_view start = text;
  if (refusable && ListStartOf(start) != ListStart::kMemberList) {
    // A UTF-16 list or a list membership file is not examined further.
    FUZZ_CHECK(tally.lines == 0 && tally.findings == 1);
    return 0;
  }
  if (start.substr(0, 3) == "\xEF\xBB\xBF") {
    start.remove_prefix(3);
  }
  Lines lines = ReferenceLines(start);
  FUZZ_CHECK(tally.lines == lines.size());
  FUZZ_CHECK(tally.members == static_cast<std::uint64_t>(RecordCount));
  FUZZ_CHECK(output.size() == tally.members + 1);

  auto by_line = FindingsByLine(report_lines);
  std::size_t record = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i].text;
    std::vector<Finding> none;
    auto found = by_line.find(i + 1);
    const std::vector<Finding>& findings =
        found != by_line.end() ? found->second : none;
    LineCut cut = CutMemberLine(line);
    if (cut.record.Member.empty()) {
      continue;  // no member line is written for it
    }
    ++record;
    CheckMemberLine(cut, output[record], findings);
  }
  FUZZ_CHECK(record == tally.members);
  return 0;
}
