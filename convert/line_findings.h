// What the conversion does to one line that its user may not expect, told
// from the facts the line's cut records (and, for the address and the mode
// word, from the check's own tests of the values): the findings of
// `rostrix --check` that need no other line and nothing of the reader.
#ifndef ROSTRIX_CONVERT_LINE_FINDINGS_H_
#define ROSTRIX_CONVERT_LINE_FINDINGS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/mail_address.h"
#include "convert/parse.h"

// Every kind of finding, in the order in which a list's findings are
// printed for one line; the summary names them so.
enum class FindingKind : unsigned char {
  kCause,
  kEncoding,
  kNotAList,
  kNoSuchColumn,
  kCr,
  kDataEnd,
  kOpenQuote,
  kSkipped,
  kBlanks,
  kWholeLine,
  kCut,
  kExtraFields,
  kMode,
  kModeWord,
  kFlag,
  kTab,
  kControl,
  kAddress,
  kQuote,
  kDuplicate,
};
constexpr int kFindingKinds = 20;

// Where a byte was found: in the member, the description, or both.
enum FoundIn : unsigned char { kInMember = 1, kInDescription = 2 };

struct LineFinding {
  FindingKind kind;
  int field;               // cut, flag: the later field concerned
  std::size_t count;       // whole-line: the first comma's position; cut,
                           // extra-fields: the characters ignored
  std::string_view value;  // the value concerned, in the line (tab,
                           // control, quote: the member)
  std::string_view rest;   // cut, extra-fields: the text ignored (tab,
                           // control, quote: the description)
  unsigned char in;        // tab, control, quote: FoundIn bits
  AddressCheck address;    // address: what is wrong
  char mode = 0;           // mode, mode-word: the mode the conversion gives
};

// Whole-line; cut or extra-fields; mode or mode-word; flag D; flag N; tab;
// control; address; quote: one line gives at most these nine.
constexpr int kMaxLineFindings = 9;

struct LineFindings {
  int count = 0;
  LineFinding items[kMaxLineFindings];  // the first `count` are set
};

// The findings for `cut`, the cut of a line that gives a member, in the
// order in which they are reported, into `findings` (its earlier ones
// dropped; the caller keeps it from line to line, so that no line pays for
// setting up its items). They point into the line.
void FindLineFindings(const LineCut& cut, LineFindings* findings);

// The name of a kind as the check prints it: "whole-line", "cut", ...
std::string_view FindingKindName(FindingKind kind);

// Appends to `text` a short sentence that shows the value and says what was
// lost or changed.
void AppendFindingText(const LineFinding& finding, std::string* text);

// Appends `value` as a finding shows it: in double quotes, at most its first
// 40 bytes (then "..." after the closing quote), with control bytes and bytes
// that are not UTF-8 as \xHH, and a double quote or backslash after a
// backslash.
void AppendShownValue(std::string_view value, std::string* text);

#endif  // ROSTRIX_CONVERT_LINE_FINDINGS_H_
