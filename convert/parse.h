// Cutting one line of the comma-separated member list into a MemberRecord:
// trailing commas go, then up to five fields (member, description, mode,
// two yes/no flags) are split off and the mode and flags normalised.
#ifndef ROSTRIX_CONVERT_PARSE_H_
#define ROSTRIX_CONVERT_PARSE_H_

#include <string>
#include <string_view>

// Longest description, mode or flag field taken; a longer one ends the split.
constexpr std::size_t kFieldWindow = 255;

struct MemberRecord {
  std::string Member;       // empty only for an empty line
  std::string Description;  // at most 255 characters, never a comma
  char Mode = 'A';          // one of A D N V X
  char FlagD = '-';         // 'D' or '-'
  char FlagN = '-';         // 'N' or '-'
};

// The same five values with Member and Description left in the line they
// were cut from: valid as long as that line is. The conversion loop uses it
// so that no field is copied on the way to the member line.
struct MemberFields {
  std::string_view Member;
  std::string_view Description;
  char Mode = 'A';
  char FlagD = '-';
  char FlagN = '-';
};

// The record for one input line (without its line end).
MemberRecord ParseMemberLine(std::string_view line);

// The same, filling `record` in place so that its storage is reused.
void ParseMemberLineInto(std::string_view line, MemberRecord* record);

// The same cut, as views into `line`.
void SplitMemberLine(std::string_view line, MemberFields* fields);

#endif  // ROSTRIX_CONVERT_PARSE_H_
