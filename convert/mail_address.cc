#include "convert/mail_address.h"

namespace {

bool NeverInAddress(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '"' ||
         c == ',' || c == ';';
}

const char* ByteName(char c) {
  switch (c) {
  case ' ':
    return "a blank";
  case '\t':
    return "a TAB";
  case '<':
    return "a <";
  case '>':
    return "a >";
  case '"':
    return "a double quote";
  case ',':
    return "a comma";
  case ';':
    return "a semicolon";
  default:
    return "a control byte";
  }
}

}  // namespace

AddressCheck CheckAddress(std::string_view text) {
  AddressCheck check;
  for (char c : text) {
    if (NeverInAddress(c)) {
      check.fault = AddressFault::kByte;
      check.byte = c;
      return check;
    }
  }
  std::size_t at = text.find('@');
  if (at == std::string_view::npos) {
    check.fault = AddressFault::kNoAt;
  } else if (text.find('@', at + 1) != std::string_view::npos) {
    check.fault = AddressFault::kManyAt;
  } else if (at == 0) {
    check.fault = AddressFault::kNoLocalPart;
  } else if (at + 1 == text.size()) {
    check.fault = AddressFault::kNoDomain;
  } else if (text.find('.', at + 1) == std::string_view::npos) {
    check.fault = AddressFault::kNoDotInDomain;
  }
  return check;
}

void AppendAddressFault(const AddressCheck& check, std::string* text) {
  switch (check.fault) {
  case AddressFault::kNone:
    break;
  case AddressFault::kByte:
    *text += "holds ";
    *text += ByteName(check.byte);
    break;
  case AddressFault::kNoAt:
    *text += "holds no @";
    break;
  case AddressFault::kManyAt:
    *text += "holds more than one @";
    break;
  case AddressFault::kNoLocalPart:
    *text += "has nothing before its @";
    break;
  case AddressFault::kNoDomain:
    *text += "has nothing after its @";
    break;
  case AddressFault::kNoDotInDomain:
    *text += "has no dot after its @";
    break;
  }
}
