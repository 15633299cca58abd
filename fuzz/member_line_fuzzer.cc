// ParseMemberLine and FormatMemberLine, as the conversion runs them, on any
// line: the record keeps its value table; the cut loses nothing it does not
// say it left out (the member and the later fields, joined by commas, give
// back the line, but for a window's rest or fields after the fifth); and
// the member line has its fixed shape, also when it reuses the storage of
// the line before.
#include <algorithm>
#include <string>

#include "convert/list_writer.h"
#include "convert/parse.h"
#include "fuzz/fuzz_support.h"
#include "textio/ascii.h"

namespace {

// Every formatted line ends with a tab, FlagD, FlagN and these 62 bytes; with the mode, two tabs
// and this 65-byte tail, a line is 68 bytes plus the member and the description.
constexpr std::string_view kAfterFlags =
    "--------------\t00000000\t000101000000\t000101000000\t000101000000";

// Strips every trailing comma, so "a,b,," gives "a,b" and ",,," gives an empty view.
std::string_view WithoutTrailingCommas(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  return line;
}

void CheckRecord(const LineCut& cut) {
  const MemberRecord& r = cut.record;
  FUZZ_CHECK(std::string_view("ADNVX").find(r.Mode) != std::string::npos);
  FUZZ_CHECK(r.FlagD == 'D' || r.FlagD == '-');
  FUZZ_CHECK(r.FlagN == 'N' || r.FlagN == '-');
  FUZZ_CHECK(r.Description == cut.field[kDescriptionField]);
  FUZZ_CHECK(r.Description.size() <= kFieldWindow);
  for (std::string_view field : cut.field) {
    FUZZ_CHECK(field.find(',') == std::string::npos);
  }
  std::string_view mode = cut.field[kModeField];
  // Any mode other than 'A' must be the uppercased first byte of the mode field; an empty or
  // unmatched field may only give 'A'.
  FUZZ_CHECK(r.Mode == 'A' ||
             (!mode.empty() && UpperAscii(mode.front()) == r.Mode));
  // FlagD is 'D' exactly when its field starts with 'y' or 'Y'; the next check holds FlagN to the
  // same rule.
  FUZZ_CHECK((r.FlagD == 'D') ==
             (!cut.field[kFlagDField].empty() &&
              UpperAscii(cut.field[kFlagDField][0]) == 'Y'));
  FUZZ_CHECK((r.FlagN == 'N') ==
             (!cut.field[kFlagNField].empty() &&
              UpperAscii(cut.field[kFlagNField][0]) == 'Y'));
}

void CheckCut(std::string_view line, const LineCut& cut) {
  std::string_view kept = WithoutTrailingCommas(line);
  std::string_view member = cut.record.Member;
  std::size_t first_comma = kept.find(',');
  // A comma at offset 0 or 1 marks the line as taken whole; npos is not below 2, so a line with no
  // comma is not marked whole.
  FUZZ_CHECK(cut.whole_line == (first_comma < 2));
  // A member spanning the whole kept text means either no comma or the whole-line case, and then
  // nothing is cut, ignored or split into fields.
  if (member.size() == kept.size()) {
    FUZZ_CHECK(first_comma == std::string::npos || first_comma < 2);
    FUZZ_CHECK(cut.window_cut == -1 && cut.ignored == 0 && !cut.extra_fields);
    for (std::string_view field : cut.field) {
      FUZZ_CHECK(field.empty());
    }
    return;
  }
  // Otherwise the member is the text before the first comma, at least two bytes long.
  FUZZ_CHECK(member.size() == first_comma && member.size() >= 2);
  // A cut inside field i rejoins fields 0 to i; with no cut, all later fields are rejoined.
  int taken = cut.window_cut >= 0 ? cut.window_cut + 1 : kLaterFields;
  std::string joined(member);
  for (int i = 0; i < taken; ++i) {
    joined += ",";
    joined += cut.field[i];
  }
  for (int i = taken; i < kLaterFields; ++i) {
    FUZZ_CHECK(cut.field[i].empty());
  }
  if (cut.window_cut >= 0) {
    FUZZ_CHECK(!cut.extra_fields && cut.ignored > 0);
    // The cut field is exactly kFieldWindow bytes, and the rest of the kept text counts as
    // ignored.
    FUZZ_CHECK(cut.field[cut.window_cut].size() == kFieldWindow);
    FUZZ_CHECK(kept.size() == joined.size() + cut.ignored);
    FUZZ_CHECK(kept.substr(0, joined.size()) == joined);
  } else if (cut.extra_fields) {
    FUZZ_CHECK(cut.ignored > 0);
    // The extra 1 is the comma after the last later field; the text beyond it counts as ignored.
    FUZZ_CHECK(kept.size() == joined.size() + 1 + cut.ignored);
    FUZZ_CHECK(kept.substr(0, joined.size() + 1) == joined + ",");
  } else {
    FUZZ_CHECK(cut.ignored == 0);
    // Trailing empty fields add commas to the join that the kept text has lost.
    FUZZ_CHECK(WithoutTrailingCommas(joined) == kept);
  }
}

void CheckFormat(const MemberRecord& r, std::string_view f) {
  std::size_t m = r.Member.size();
  std::size_t d = r.Description.size();
  FUZZ_CHECK(f.size() == 68 + m + d);
  FUZZ_CHECK(f[0] == r.Mode && f[1] == '\t');
  FUZZ_CHECK(f.compare(2, m, r.Member) == 0);
  FUZZ_CHECK(f[2 + m] == '\t');
  FUZZ_CHECK(f.compare(3 + m, d, r.Description) == 0);
  std::string tail(f.substr(3 + m + d));
  FUZZ_CHECK(tail ==
             std::string("\t") + r.FlagD + r.FlagN + std::string(kAfterFlags));
  std::string outside =
      std::string(f.substr(0, 2)) + std::string(f.substr(2 + m, 1)) + tail;
  // The member and description may hold tabs, so tabs are counted only in the fixed parts: 1 after
  // the mode, 1 after the member, 5 in the tail.
  FUZZ_CHECK(std::count(outside.begin(), outside.end(), '\t') == 7);
}

void CheckLine(std::string_view line, std::string* storage) {
  LineCut cut = CutMemberLine(line);
  CheckRecord(cut);
  CheckCut(line, cut);
  MemberRecord record = ParseMemberLine(line);
  FUZZ_CHECK(record.Member == cut.record.Member &&
             record.Description == cut.record.Description &&
             record.Mode == cut.record.Mode &&
             record.FlagD == cut.record.FlagD &&
             record.FlagN == cut.record.FlagN);
  CheckFormat(record, FormatMemberLine(record, storage));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Two lines, the second's member line built in the first one's storage.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // When there is no newline, find gives npos and min makes the whole text the first line.
  std::size_t cut = std::min(text.find('\n'), text.size());
  std::string first(text.substr(0, cut));  // exactly sized, for ASan
  // min keeps the start in range, so with no newline the second line is empty.
  std::string second(text.substr(std::min(cut + 1, text.size())));
  std::string storage;
  CheckLine(first, &storage);
  CheckLine(second, &storage);
  return 0;
}
