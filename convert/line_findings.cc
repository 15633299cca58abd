#include "convert/line_findings.h"

#include "textio/ascii.h"

namespace {

// What a byte of the member or the description may bring about.
enum : unsigned char {
  kTab = 1,
  kControl = 2,
  kSemicolon = 4,
  kBlank = 8,
  kQuote = 16,
};

struct ByteClasses {
  unsigned char of[256];
};

constexpr ByteClasses MakeByteClasses() {
  ByteClasses classes{};
  for (int byte = 0; byte < 0x20; ++byte) {
    classes.of[byte] = kControl;
  }
  classes.of[0x7F] = kControl;
  classes.of[static_cast<unsigned char>('\t')] = kTab;
  classes.of[static_cast<unsigned char>(';')] = kSemicolon;
  classes.of[static_cast<unsigned char>(' ')] = kBlank;
  classes.of[static_cast<unsigned char>('"')] = kQuote;
  return classes;
}

constexpr ByteClasses kByteClasses = MakeByteClasses();

// Four bytes a step in two chains, so that the table's answers overlap.
unsigned ClassesOf(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  unsigned even = 0;
  unsigned odd = 0;
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    even |= kByteClasses.of[p[i]] | kByteClasses.of[p[i + 2]];
    odd |= kByteClasses.of[p[i + 1]] | kByteClasses.of[p[i + 3]];
  }
  for (; i < size; ++i) {
    even |= kByteClasses.of[p[i]];
  }
  return even | odd;
}

char FirstControl(std::string_view text) {
  for (char c : text) {
    if (kByteClasses.of[static_cast<unsigned char>(c)] == kControl) {
      return c;
    }
  }
  return '\0';
}

bool KnownMode(char c) {
  c = UpperAscii(c);
  return c == 'A' || c == 'D' || c == 'N' || c == 'V' || c == 'X';
}

bool YesOrNo(char c) {
  c = UpperAscii(c);
  return c == 'Y' || c == 'N';
}

void Add(LineFindings* findings, FindingKind kind, int field, std::size_t count,
         char byte, unsigned in) {
  findings->items[findings->count++] = {kind, field, count, byte,
                                        static_cast<unsigned char>(in)};
}

// The findings that only a line split into fields can have.
void FindSplitFindings(const LineCut& cut, LineFindings* findings) {
  if (cut.window_cut >= 0) {
    Add(findings, FindingKind::kCut, cut.window_cut, cut.ignored, 0, 0);
  } else if (cut.extra_fields) {
    Add(findings, FindingKind::kExtraFields, -1, cut.ignored, 0, 0);
  }
  std::string_view mode = cut.field[kModeField];
  if (!mode.empty() && !KnownMode(mode.front())) {
    Add(findings, FindingKind::kMode, kModeField, 0, mode.front(), 0);
  }
  for (int flag : {kFlagDField, kFlagNField}) {
    std::string_view field = cut.field[flag];
    if (!field.empty() && !YesOrNo(field.front())) {
      Add(findings, FindingKind::kFlag, flag, 0, field.front(), 0);
    }
  }
}

// FoundIn bits for the byte class `wanted`.
unsigned Where(unsigned in_member, unsigned in_description, unsigned wanted) {
  return ((in_member & wanted) != 0 ? unsigned{kInMember} : 0u) |
         ((in_description & wanted) != 0 ? unsigned{kInDescription} : 0u);
}

const char* const kFieldNames[kLaterFields] = {"description", "mode", "flag D",
                                               "flag N"};

// A byte as the user would recognise it: a printable character in
// apostrophes, any other byte in hexadecimal.
void AppendByte(char c, std::string* text) {
  auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7F) {
    *text += '\'';
    *text += c;
    *text += '\'';
    return;
  }
  const char* digits = "0123456789ABCDEF";
  *text += "byte 0x";
  *text += digits[byte >> 4];
  *text += digits[byte & 15];
}

void AppendHolder(unsigned in, std::string* text) {
  *text += in == (kInMember | kInDescription)
               ? "the member and the description hold "
           : in == kInMember ? "the member holds "
                             : "the description holds ";
}

}  // namespace

LineFindings FindLineFindings(const LineCut& cut) {
  LineFindings findings;
  std::string_view member = cut.record.Member;
  if (cut.whole_line) {
    Add(&findings, FindingKind::kWholeLine, -1, member.find(',') + 1, 0, 0);
  } else {
    FindSplitFindings(cut, &findings);
  }
  unsigned in_member = ClassesOf(member);
  unsigned in_description = ClassesOf(cut.record.Description);
  if (unsigned in = Where(in_member, in_description, kTab)) {
    Add(&findings, FindingKind::kTab, -1, 0, 0, in);
  }
  if (unsigned in = Where(in_member, in_description, kControl)) {
    char c = (in & kInMember) ? FirstControl(member)
                              : FirstControl(cut.record.Description);
    Add(&findings, FindingKind::kControl, -1, 0, c, in);
  }
  if (in_member & kSemicolon) {
    Add(&findings, FindingKind::kSemicolon, -1, 0, 0, kInMember);
  }
  if (in_member & kBlank) {
    Add(&findings, FindingKind::kBlank, -1, 0, 0, kInMember);
  }
  if (unsigned in = Where(in_member, in_description, kQuote)) {
    Add(&findings, FindingKind::kQuote, -1, 0, 0, in);
  }
  return findings;
}

std::string_view FindingKindName(FindingKind kind) {
  static constexpr std::string_view kNames[] = {
      "whole-line", "cut",     "extra-fields", "mode",  "flag",
      "tab",        "control", "semicolon",    "blank", "quote"};
  return kNames[static_cast<int>(kind)];
}

void AppendFindingText(const LineFinding& finding, std::string* text) {
  switch (finding.kind) {
  case FindingKind::kWholeLine:
    *text += "the first comma is character ";
    *text += std::to_string(finding.count);
    *text += ", so the whole line, commas included, is the member";
    break;
  case FindingKind::kCut:
    *text += "the ";
    *text += kFieldNames[finding.field];
    *text += " field has no comma in its 255 characters: the ";
    *text += std::to_string(finding.count);
    *text += " characters after them are ignored";
    break;
  case FindingKind::kExtraFields:
    *text += "the fields after the fifth are ignored (";
    *text += std::to_string(finding.count);
    *text += " characters)";
    break;
  case FindingKind::kMode:
    *text += "the mode field begins with ";
    AppendByte(finding.byte, text);
    *text += ", not one of a, d, n, v, x: the mode is A";
    break;
  case FindingKind::kFlag:
    *text += "the ";
    *text += kFieldNames[finding.field];
    *text += " field begins with ";
    AppendByte(finding.byte, text);
    *text += ", neither y nor n: it counts as no";
    break;
  case FindingKind::kTab:
    AppendHolder(finding.in, text);
    *text += "a TAB: the member line gets more than eight columns";
    break;
  case FindingKind::kControl:
    AppendHolder(finding.in, text);
    *text += "the control ";
    AppendByte(finding.byte, text);
    break;
  case FindingKind::kSemicolon:
    *text += "the member holds a semicolon: only commas separate fields";
    break;
  case FindingKind::kBlank:
    *text += "the member holds a blank: no mail address holds one";
    break;
  case FindingKind::kQuote:
    AppendHolder(finding.in, text);
    *text +=
        "a double quote: quotes are kept as they stand, and a comma between "
        "them separates fields";
    break;
  }
}
