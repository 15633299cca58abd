#include "convert/parse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "textio/ascii.h"

namespace {

std::string_view WithoutTrailingCommas(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  return line;
}

// An unknown mode letter, or none, is A. The letters as bits, so that no
// branch depends on which letter a line gives.
char ModeOf(std::string_view field) {
  constexpr std::uint32_t kModes = 1u << ('A' - 'A') | 1u << ('D' - 'A') |
                                   1u << ('N' - 'A') | 1u << ('V' - 'A') |
                                   1u << ('X' - 'A');
  char c = field.empty() ? 'A' : UpperAscii(field.front());
  unsigned letter = static_cast<unsigned char>(c) - unsigned{'A'};
  bool known = letter < 26 && (kModes >> letter & 1u) != 0;
  return known ? c : 'A';
}

// Yes is a first letter Y in either case; anything else, or nothing, is no.
bool IsYes(std::string_view field) {
  return !field.empty() && UpperAscii(field.front()) == 'Y';
}

// The first comma among the `size` characters from `from`, or null.
const char* Find(const char* from, std::size_t size) {
  return size == 0 ? nullptr
                   : static_cast<const char*>(std::memchr(from, ',', size));
}

std::string_view Span(const char* from, const char* to) {
  return std::string_view(from, static_cast<std::size_t>(to - from));
}

}  // namespace

LineCut CutMemberLine(std::string_view line) {
  LineCut cut;
  line = WithoutTrailingCommas(line);
  cut.record.Member = line;
  const char* start = line.data();
  const char* end = start + line.size();
  const char* comma = Find(start, line.size());
  if (comma == nullptr) {
    return cut;
  }
  if (comma - start < 2) {
    // A member of fewer than two characters is not split off.
    cut.whole_line = true;
    return cut;
  }
  cut.record.Member = Span(start, comma);
  // Trailing commas are gone, so every comma has a character after it.
  const char* p = comma + 1;
  for (int i = 0; i < kLaterFields; ++i) {
    std::size_t window = std::min<std::size_t>(end - p, kFieldWindow);
    comma = Find(p, window);
    if (comma == nullptr) {
      // The field is its whole window, and the split ends here.
      cut.field[i] = Span(p, p + window);
      cut.ignored = static_cast<std::size_t>(end - p) - window;
      cut.window_cut = cut.ignored != 0 ? i : -1;
      break;
    }
    cut.field[i] = Span(p, comma);
    p = comma + 1;
    if (i == kFlagNField) {
      cut.extra_fields = true;
      cut.ignored = static_cast<std::size_t>(end - p);
    }
  }
  cut.record = RecordFromFields(cut.record.Member, cut.field);
  return cut;
}

MemberRecord RecordFromFields(std::string_view member,
                              const std::string_view (&field)[kLaterFields]) {
  MemberRecord record;
  record.Member = member;
  record.Description = field[kDescriptionField];
  record.Mode = ModeOf(field[kModeField]);
  record.FlagD = IsYes(field[kFlagDField]) ? 'D' : '-';
  record.FlagN = IsYes(field[kFlagNField]) ? 'N' : '-';
  return record;
}

MemberRecord ParseMemberLine(std::string_view line) {
  return CutMemberLine(line).record;
}
