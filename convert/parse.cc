#include "convert/parse.h"

#include "textio/ascii.h"

namespace {

char FirstUpper(std::string_view field) {
  return field.empty() ? '\0' : UpperAscii(field.front());
}

char YesFlag(std::string_view field, char yes) {
  return FirstUpper(field) == 'Y' ? yes : '-';
}

char ModeLetter(std::string_view field) {
  char mode = FirstUpper(field);
  switch (mode) {
  case 'A':
  case 'D':
  case 'N':
  case 'V':
  case 'X':
    return mode;
  default:
    return 'A';
  }
}

std::string_view WithoutTrailingCommas(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  return line;
}

// Splits description, mode and the two flags off `rest`, the text after the
// member's comma. Each is searched for its comma within a window of 255
// characters; a field without a comma in its window is taken as the window
// and ends the split.
void SplitLaterFields(std::string_view rest, std::string_view fields[4]) {
  for (int i = 0; i < 4; ++i) {
    std::string_view window = rest.substr(0, kFieldWindow);
    std::size_t comma = window.find(',');
    if (comma == std::string_view::npos) {
      fields[i] = window;
      return;
    }
    fields[i] = window.substr(0, comma);
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

void ParseMemberLineInto(std::string_view line, MemberRecord* record) {
  line = WithoutTrailingCommas(line);
  std::string_view fields[4];  // description, mode, flag D, flag N
  // A member is split off only when it has at least two characters; else
  // the whole line, commas included, is the member.
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma < 2) {
    record->Member.assign(line.data(), line.size());
  } else {
    record->Member.assign(line.data(), comma);
    SplitLaterFields(line.substr(comma + 1), fields);
  }
  record->Description.assign(fields[0].data(), fields[0].size());
  record->Mode = ModeLetter(fields[1]);
  record->FlagD = YesFlag(fields[2], 'D');
  record->FlagN = YesFlag(fields[3], 'N');
}

MemberRecord ParseMemberLine(std::string_view line) {
  MemberRecord record;
  ParseMemberLineInto(line, &record);
  return record;
}
