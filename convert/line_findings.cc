/*
 * Turns the facts one line's cut records into up to nine findings about what the conversion does
 * to that line, and renders each finding as a short sentence. FindLineFindings resets the caller's
 * LineFindings and adds either the whole-line finding or the split-line ones (cut or extra fields,
 * mode, flags). It then classes the member and description bytes through a table built at compile
 * time and adds tab, control, address and quote findings. Findings go in the order FindingKind
 * lists them, and they hold string_views into the line, which must outlive them. AppendFindingText
 * and FindingKindName read a finding back, and AppendShownValue quotes, escapes and shortens every
 * value shown.
 */
#include "convert/line_findings.h"

#include "convert/byte_classes.h"
#include "textio/ascii.h"

namespace {

// What a byte of the member or the description may bring about.
enum : unsigned char {
  kTab = 1,
  kControl = 2,
  kQuote = 4,
};

// Every byte below 0x20 and byte 0x7F is a control byte; TAB and the double quote then get classes
// of their own.
constexpr ByteClasses MakeByteClasses() {
  ByteClasses classes{};
  for (int byte = 0; byte < 0x20; ++byte) {
    classes.of[byte] = kControl;
  }
  classes.of[0x7F] = kControl;
  // Set after the loop, so a TAB carries only kTab and is reported as a TAB, never also as a
  // control byte.
  classes.of[static_cast<unsigned char>('\t')] = kTab;
  classes.of[static_cast<unsigned char>('"')] = kQuote;
  return classes;
}

constexpr ByteClasses kByteClasses = MakeByteClasses();

// Gives the class bits of the text's bytes, which Where then tests one class at a time.
unsigned ClassesOf(std::string_view text) {
  return ClassesOf(kByteClasses, text);
}

// The words a mode field may hold for the mode its first letter gives: the
// field is then no surname or other value that strayed into the column.
// Compared without case (a to z). X has no word of its own. A groups
// service writes "No email" where a member gets no mail.
constexpr std::string_view kModeWords[] = {
    "digest",  "nomail",   "no mail",  "no-mail",
    "noemail", "no email", "no-email", "vacation"};

bool IsModeWord(std::string_view field) {
  for (std::string_view word : kModeWords) {
    if (SameAsciiText(field, word)) {
      return true;
    }
  }
  return false;
}

// count rises by one per call; callers add at most one finding from each of the nine groups the
// header lists, which is the room items has.
void Add(LineFindings* findings, const LineFinding& finding) {
  findings->items[findings->count++] = finding;
}

// The findings that only a line split into fields can have.
void FindSplitFindings(const LineCut& cut, LineFindings* findings) {
  // A cut within a field's window and extra fields are reported one at a time; when both are
  // recorded, the cut wins.
  if (cut.window_cut >= 0) {
    std::string_view field = cut.field[cut.window_cut];
    // The ignored text begins where the cut field ends in the line, so rest is built from the
    // field's end pointer and the ignored count.
    Add(findings, {FindingKind::kCut,
                   cut.window_cut,
                   cut.ignored,
                   field,
                   std::string_view(field.data() + field.size(), cut.ignored),
                   0,
                   {}});
  } else if (cut.extra_fields) {
    // Extra fields start one byte past flag N's end, which skips the comma before them; a line
    // ending ",y,n,x,z" with 3 ignored gives "x,z".
    std::string_view flag = cut.field[kFlagNField];
    Add(findings, {FindingKind::kExtraFields,
                   -1,
                   cut.ignored,
                   {},
                   std::string_view(flag.data() + flag.size() + 1, cut.ignored),
                   0,
                   {}});
  }
  std::string_view mode = cut.field[kModeField];
  // Otherwise a field longer than one byte is flagged unless its mode is A or it is one of the
  // mode words: "Smith" giving mode S is a mode-word finding, "nomail" is not.
  if (cut.mode_defaulted) {
    Add(findings,
        {FindingKind::kMode, kModeField, 0, mode, {}, 0, {}, cut.record.Mode});
  } else if (mode.size() > 1 && cut.record.Mode != 'A' && !IsModeWord(mode)) {
    Add(findings, {FindingKind::kModeWord,
                   kModeField,
                   0,
                   mode,
                   {},
                   0,
                   {},
                   cut.record.Mode});
  }
  // i = 0 is flag D and i = 1 is flag N, the field right after it.
  for (int i = 0; i < 2; ++i) {
    if (cut.flag_unclear[i]) {
      Add(findings, {FindingKind::kFlag,
                     kFlagDField + i,
                     0,
                     cut.field[kFlagDField + i],
                     {},
                     0,
                     {}});
    }
  }
}

// FoundIn bits for the byte class `wanted`.
unsigned Where(unsigned in_member, unsigned in_description, unsigned wanted) {
  // With a TAB in the description only, in_member lacks kTab and in_description has it, so the
  // result is kInDescription (2); a result of zero adds no finding.
  return ((in_member & wanted) != 0 ? unsigned{kInMember} : 0u) |
         ((in_description & wanted) != 0 ? unsigned{kInDescription} : 0u);
}

const char* const kFieldNames[kLaterFields] = {"description", "mode", "flag D",
                                               "flag N"};

// "the member "..." holds ", "the description "..." holds ", or both.
void AppendHolder(const LineFinding& finding, std::string* text) {
  if (finding.in & kInMember) {
    *text += "the member ";
    AppendShownValue(finding.value, text);
  }
  // When both bits are set, the two values are joined with "and" and the verb becomes plural.
  if (finding.in == (kInMember | kInDescription)) {
    *text += " and ";
  }
  if (finding.in & kInDescription) {
    *text += "the description ";
    AppendShownValue(finding.rest, text);
  }
  *text += finding.in == (kInMember | kInDescription) ? " hold " : " holds ";
}

void AppendHex(unsigned char byte, std::string* text) {
  // Gives the high nibble first, so byte 0x1B is shown as \x1B.
  const char* digits = "0123456789ABCDEF";
  *text += "\\x";
  *text += digits[byte >> 4];
  *text += digits[byte & 15];
}

// The length of the UTF-8 sequence that begins `text`, or 0 when it is none
// (a stray continuation byte, a sequence cut short or too long a form).
std::size_t Utf8Length(std::string_view text) {
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  unsigned char lead = byte(0);
  // Leads 0x80 to 0xC1 are continuation bytes or the overlong two-byte leads C0 and C1, and leads
  // from 0xF5 up would pass U+10FFFF, so all of these give 0.
  std::size_t length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
  if (length == 0 || length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // Overlong three- and four-byte forms, surrogates and values past U+10FFFF.
  unsigned char second = length > 1 ? byte(1) : 0;
  // E0 80 80 would spell U+0000 in three bytes: its second byte is below 0xA0, so it gives 0.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

// Counted in bytes of the value, not of the shown text: a byte shown as \xHH still counts as one.
constexpr std::size_t kShownBytes = 40;

}  // namespace

void AppendShownValue(std::string_view value, std::string* text) {
  *text += '"';
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t length = Utf8Length(value.substr(i));
    // Stops before any unit that would pass 40 bytes, so a character is never split: 39 bytes
    // followed by a two-byte character reach 41, so the loop ends and "..." follows.
    if (i + (length == 0 ? 1 : length) > kShownBytes) {
      break;
    }
    auto byte = static_cast<unsigned char>(value[i]);
    // Invalid UTF-8 bytes, control bytes and DEL are shown one byte at a time as \xHH.
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      AppendHex(byte, text);
      ++i;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      *text += '\\';
    }
    text->append(value.data() + i, length);
    i += length;
  }
  *text += '"';
  // i stops short of the end only when the 40-byte limit ended the loop.
  if (i < value.size()) {
    *text += "...";
  }
}

void FindLineFindings(const LineCut& cut, LineFindings* out) {
  LineFindings& findings = *out;
  // Resetting count alone drops the earlier findings; old items stay in place but lie past count.
  findings.count = 0;
  std::string_view member = cut.record.Member;
  if (cut.whole_line) {
    // count is the 1-based position of the member's first comma: "a,b" gives 2.
    Add(&findings,
        {FindingKind::kWholeLine, -1, member.find(',') + 1, member, {}, 0, {}});
  } else {
    FindSplitFindings(cut, &findings);
  }
  std::string_view description = cut.record.Description;
  // A mail address holds no TAB, control byte or double quote: only a
  // member that is none is looked through for them.
  AddressCheck address = CheckAddress(member);
  // A valid address leaves in_member at zero, so the TAB, control and quote findings then come
  // from the description alone.
  bool is_address = address.fault == AddressFault::kNone;
  unsigned in_member = is_address ? 0u : ClassesOf(member);
  unsigned in_description = ClassesOf(description);
  // Tab goes before control, in the reported order of FindingKind.
  for (auto [kind, wanted] : {std::pair{FindingKind::kTab, kTab},
                              std::pair{FindingKind::kControl, kControl}}) {
    if (unsigned in = Where(in_member, in_description, wanted)) {
      Add(&findings, {kind,
                      -1,
                      0,
                      member,
                      description,
                      static_cast<unsigned char>(in),
                      {}});
    }
  }
  // The address finding comes between control and quote, again following the enum's order.
  if (!is_address) {
    Add(&findings, {FindingKind::kAddress, -1, 0, member, {}, 0, address});
  }
  if (unsigned in = Where(in_member, in_description, kQuote)) {
    Add(&findings, {FindingKind::kQuote,
                    -1,
                    0,
                    member,
                    description,
                    static_cast<unsigned char>(in),
                    {}});
  }
}

std::string_view FindingKindName(FindingKind kind) {
  // Indexed by the enum's value, so these twenty names must keep the enum's order, as
  // kFindingKinds counts them.
  static constexpr std::string_view kNames[kFindingKinds] = {
      "cause",   "encoding",    "not-a-list", "no-such-column",
      "cr",      "end-of-data", "open-quote", "skipped",
      "blanks",  "whole-line",  "cut",        "extra-fields",
      "mode",    "mode-word",   "flag",       "tab",
      "control", "address",     "quote",      "duplicate"};
  return kNames[static_cast<int>(kind)];
}

void AppendFindingText(const LineFinding& finding, std::string* text) {
  switch (finding.kind) {
  case FindingKind::kWholeLine:
    *text += "the first comma is character ";
    *text += std::to_string(finding.count);
    *text += ", so the whole line ";
    AppendShownValue(finding.value, text);
    *text += ", commas included, is the member";
    break;
  case FindingKind::kCut:
    *text += "the ";
    *text += kFieldNames[finding.field];
    *text += " field ";
    AppendShownValue(finding.value, text);
    *text += " has no comma in its ";
    *text += std::to_string(kFieldWindow);
    *text += " characters: the ";
    *text += std::to_string(finding.count);
    *text += " characters after them are ignored: ";
    AppendShownValue(finding.rest, text);
    break;
  case FindingKind::kExtraFields:
    *text += "the fields after the fifth are ignored: ";
    AppendShownValue(finding.rest, text);
    break;
  case FindingKind::kMode:
    *text += "the mode field ";
    AppendShownValue(finding.value, text);
    *text += " gives no mode: the mode is ";
    *text += finding.mode;
    break;
  case FindingKind::kModeWord:
    *text += "the mode field ";
    AppendShownValue(finding.value, text);
    *text += " is a word, not a mode: its first letter makes the mode ";
    *text += finding.mode;
    break;
  case FindingKind::kFlag:
    *text += "the ";
    *text += kFieldNames[finding.field];
    *text += " field ";
    AppendShownValue(finding.value, text);
    *text += " begins with neither y nor n: it counts as no";
    break;
  case FindingKind::kTab:
    AppendHolder(finding, text);
    *text += "a TAB: the member line gets more than eight columns";
    break;
  case FindingKind::kControl:
    AppendHolder(finding, text);
    *text += "a control byte";
    break;
  case FindingKind::kAddress:
    *text += "the member ";
    AppendShownValue(finding.value, text);
    *text += " is not a mail address: it ";
    AppendAddressFault(finding.address, text);
    break;
  case FindingKind::kQuote:
    AppendHolder(finding, text);
    *text +=
        "a double quote: quotes are kept as they stand, and a comma between "
        "them separates fields";
    break;
  // Kinds this file never adds, the list-wide ones and duplicate, append nothing here.
  default:
    break;
  }
}
