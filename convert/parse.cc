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
bool IsMode(char upper) {
  constexpr std::uint32_t kModes = 1u << ('A' - 'A') | 1u << ('D' - 'A') |
                                   1u << ('N' - 'A') | 1u << ('V' - 'A') |
                                   1u << ('X' - 'A');
  unsigned letter = static_cast<unsigned char>(upper) - unsigned{'A'};
  return letter < 26 && (kModes >> letter & 1u) != 0;
}

void CutMode(std::string_view field, LineCut* cut) {
  char c = field.empty() ? 'A' : UpperAscii(field.front());
  bool known = IsMode(c);
  cut->record.Mode = known ? c : 'A';
  cut->mode_defaulted = !known;
}

// Yes is a first letter Y in either case; anything else, or nothing, is no.
// A given field that begins with N says no as plainly; any other is unclear.
bool CutFlag(std::string_view field, bool* unclear) {
  char c = field.empty() ? 'N' : UpperAscii(field.front());
  *unclear = c != 'Y' && c != 'N';
  return c == 'Y';
}

// The first comma among the `size` characters from `from`, or null.
const char* Find(const char* from, std::size_t size) {
  return size == 0 ? nullptr
                   : static_cast<const char*>(std::memchr(from, ',', size));
}

std::string_view Span(const char* from, const char* to) {
  return std::string_view(from, static_cast<std::size_t>(to - from));
}

// The description as it stands; the mode and the flags from the first
// characters of their fields, and what that made of them.
void NormaliseFields(LineCut* cut) {
  cut->record.Description = cut->field[kDescriptionField];
  CutMode(cut->field[kModeField], cut);
  cut->record.FlagD =
      CutFlag(cut->field[kFlagDField], &cut->flag_unclear[0]) ? 'D' : '-';
  cut->record.FlagN =
      CutFlag(cut->field[kFlagNField], &cut->flag_unclear[1]) ? 'N' : '-';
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
  NormaliseFields(&cut);
  return cut;
}

LineCut CutFromFields(std::string_view member,
                      const std::string_view (&field)[kLaterFields]) {
  LineCut cut;
  cut.record.Member = member;
  for (int i = 0; i < kLaterFields; ++i) {
    cut.field[i] = field[i];
  }
  NormaliseFields(&cut);
  return cut;
}

MemberRecord RecordFromFields(std::string_view member,
                              const std::string_view (&field)[kLaterFields]) {
  return CutFromFields(member, field).record;
}

MemberRecord ParseMemberLine(std::string_view line) {
  return CutMemberLine(line).record;
}
