// ParseMemberLine and FormatMemberLine on any line: the record keeps its
// value table, the member and description are cut from the line as the
// split rules say, a reused record gives what a fresh one gives, and the
// member line has its fixed shape around the two text columns.
#include <algorithm>

#include "convert/list_writer.h"
#include "convert/parse.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kAfterFlags =
    "--------------\t00000000\t000101000000\t000101000000\t000101000000";

std::string_view WithoutTrailingCommas(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  return line;
}

void CheckRecord(std::string_view line, const MemberRecord& r) {
  FUZZ_CHECK(std::string_view("ADNVX").find(r.Mode) != std::string::npos);
  FUZZ_CHECK(r.FlagD == 'D' || r.FlagD == '-');
  FUZZ_CHECK(r.FlagN == 'N' || r.FlagN == '-');
  FUZZ_CHECK(r.Description.size() <= 255);
  FUZZ_CHECK(r.Description.find(',') == std::string::npos);

  std::string_view kept = WithoutTrailingCommas(line);
  FUZZ_CHECK(r.Member.empty() == kept.empty());
  FUZZ_CHECK(kept.substr(0, r.Member.size()) == r.Member);
  if (r.Member.size() == kept.size()) {
    // The whole line is the member; nothing else was split off.
    FUZZ_CHECK(r.Description.empty() && r.Mode == 'A' && r.FlagD == '-' &&
               r.FlagN == '-');
    FUZZ_CHECK(kept.find(',') == std::string::npos || kept.find(',') < 2);
    return;
  }
  FUZZ_CHECK(r.Member.size() >= 2);
  FUZZ_CHECK(r.Member.find(',') == std::string::npos);
  FUZZ_CHECK(kept[r.Member.size()] == ',');
  std::string_view rest = kept.substr(r.Member.size() + 1);
  FUZZ_CHECK(rest.substr(0, r.Description.size()) == r.Description);
}

void CheckFormat(const MemberRecord& r) {
  std::string f = FormatMemberLine(r);
  std::size_t m = r.Member.size();
  std::size_t d = r.Description.size();
  FUZZ_CHECK(f.size() == 68 + m + d);
  FUZZ_CHECK(f[0] == r.Mode && f[1] == '\t');
  FUZZ_CHECK(f.compare(2, m, r.Member) == 0);
  FUZZ_CHECK(f[2 + m] == '\t');
  FUZZ_CHECK(f.compare(3 + m, d, r.Description) == 0);
  std::string tail = f.substr(3 + m + d);
  FUZZ_CHECK(tail ==
             std::string("\t") + r.FlagD + r.FlagN + std::string(kAfterFlags));
  std::string outside = f.substr(0, 2) + f.substr(2 + m, 1) + tail;
  FUZZ_CHECK(std::count(outside.begin(), outside.end(), '\t') == 7);
}

bool SameRecord(const MemberRecord& a, const MemberRecord& b) {
  return a.Member == b.Member && a.Description == b.Description &&
         a.Mode == b.Mode && a.FlagD == b.FlagD && a.FlagN == b.FlagN;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Two lines, the second parsed into the record that held the first.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t cut = std::min(text.find('\n'), text.size());
  std::string_view first = text.substr(0, cut);
  std::string_view second = text.substr(std::min(cut + 1, text.size()));

  MemberRecord record = ParseMemberLine(first);
  CheckRecord(first, record);
  CheckFormat(record);
  ParseMemberLineInto(second, &record);
  CheckRecord(second, record);
  CheckFormat(record);
  FUZZ_CHECK(SameRecord(record, ParseMemberLine(second)));
  return 0;
}
