// Cutting one line of the comma-separated member list into a MemberRecord:
// trailing commas go, then up to five fields (member, description, mode,
// two yes/no flags) are split off and the mode and flags normalised. The
// cut can also say what it left out, for the check of a list.
#ifndef ROSTRIX_CONVERT_PARSE_H_
#define ROSTRIX_CONVERT_PARSE_H_

#include <cstddef>
#include <string_view>

// Longest description, mode or flag field taken; a longer one ends the split.
constexpr std::size_t kFieldWindow = 255;

// The five values of one line. Member and Description lie in the line they
// were cut from and are valid as long as it is.
struct MemberRecord {
  std::string_view Member;       // empty only for an empty line
  std::string_view Description;  // at most 255 characters, never a comma
  char Mode = 'A';               // one of A D N V X
  char FlagD = '-';              // 'D' or '-'
  char FlagN = '-';              // 'N' or '-'
};

// The fields after the member, in line order.
enum LaterField { kDescriptionField, kModeField, kFlagDField, kFlagNField };
constexpr int kLaterFields = 4;

// One line's cut: the record, and what the cut did to get it.
struct LineCut {
  MemberRecord record;
  // The later fields as cut from the line, before normalisation; empty
  // where the line gives none.
  std::string_view field[kLaterFields];
  // The first comma stood at position 1 or 2: the whole line is the member.
  bool whole_line = false;
  // The later field that found no comma in its window while the line went
  // on past it (-1: none).
  int window_cut = -1;
  // The line had fields after the fifth.
  bool extra_fields = false;
  // How many characters the cut left out: after the window that found no
  // comma, or after the comma that ended the fifth field; 0 otherwise.
  std::size_t ignored = 0;
};

// Cuts `line` (without its line end).
LineCut CutMemberLine(std::string_view line);

// The record of `member` and the later fields as taken: the description as
// it stands, the mode and the flags by their first characters (a mode not
// one of A, D, N, V, X in either case is A; a flag is set by Y or y).
MemberRecord RecordFromFields(std::string_view member,
                              const std::string_view (&field)[kLaterFields]);

// The record for `line`: CutMemberLine(line).record.
MemberRecord ParseMemberLine(std::string_view line);

#endif  // ROSTRIX_CONVERT_PARSE_H_
