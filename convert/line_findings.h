// What the conversion does to one line that its user may not expect, told
// from the line's cut alone: the findings of `rostrix --check` that need no
// other line and nothing of the reader.
#ifndef ROSTRIX_CONVERT_LINE_FINDINGS_H_
#define ROSTRIX_CONVERT_LINE_FINDINGS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/parse.h"

// In the order in which a line's findings are reported.
enum class FindingKind : unsigned char {
  kWholeLine,
  kCut,
  kExtraFields,
  kMode,
  kFlag,
  kTab,
  kControl,
  kSemicolon,
  kBlank,
  kQuote,
};

// Where a byte was found: in the member, the description, or both.
enum FoundIn : unsigned char { kInMember = 1, kInDescription = 2 };

struct LineFinding {
  FindingKind kind;
  int field;          // cut, flag: the later field concerned
  std::size_t count;  // whole-line: the first comma's position; cut,
                      // extra-fields: the characters ignored
  char byte;          // mode, flag, control: the byte that brought it about
  unsigned char in;   // tab, control, quote: FoundIn bits
};

// Whole-line; cut or extra-fields; mode; flag D; flag N; tab; control;
// semicolon; blank; quote: one line gives at most these ten.
constexpr int kMaxLineFindings = 10;

struct LineFindings {
  int count = 0;
  LineFinding items[kMaxLineFindings];  // the first `count` are set
};

// The findings for `cut`, the cut of a line that gives a member, in the
// order in which they are reported.
LineFindings FindLineFindings(const LineCut& cut);

// The name of a kind as the check prints it: "whole-line", "cut", ...
std::string_view FindingKindName(FindingKind kind);

// Appends to `text` a short sentence that says what was lost or changed.
void AppendFindingText(const LineFinding& finding, std::string* text);

#endif  // ROSTRIX_CONVERT_LINE_FINDINGS_H_
