/*
 * Checks whether text looks like a mail address and words the first fault found. A byte table
 * marks forbidden bytes and the @, so one pass finds which classes a text holds; only then is the
 * @ located and counted, and the checks run in a fixed order that decides which fault is reported.
 */
#include "convert/mail_address.h"

#include "convert/byte_classes.h"

namespace {

// What a byte may be in an address: one it never holds, or the @.
enum : unsigned char { kNever = 1, kAt = 2 };

constexpr ByteClasses MakeAddressBytes() {
  ByteClasses bytes{};
  // Covers every control byte and the blank; bytes from 0x80 up stay allowed.
  for (int byte = 0; byte <= 0x20; ++byte) {
    bytes.of[byte] = kNever;
  }
  for (char c : {'\x7f', '<', '>', '"', ',', ';'}) {
    bytes.of[static_cast<unsigned char>(c)] = kNever;
  }
  bytes.of[static_cast<unsigned char>('@')] = kAt;
  return bytes;
}

constexpr ByteClasses kAddressBytes = MakeAddressBytes();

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
    // Any remaining forbidden byte is a control byte below 0x20 or 0x7f.
    return "a control byte";
  }
}

}  // namespace

AddressCheck CheckAddress(std::string_view text) {
  AddressCheck check;
  unsigned classes = ClassesOf(kAddressBytes, text);
  if (classes & kNever) {
    check.fault = AddressFault::kByte;
    // The class scan only says a forbidden byte exists; this scan finds the first one to report.
    for (char c : text) {
      if (kAddressBytes.of[static_cast<unsigned char>(c)] == kNever) {
        check.byte = c;
        break;
      }
    }
    return check;
  }
  // The @ is searched for only when the class scan saw one.
  std::size_t at = (classes & kAt) ? text.find('@') : std::string_view::npos;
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
