// Whether a member is a mail address, as the check tells it: one @ with text
// on both sides, a dot in the domain, and no blank, control byte, <, >,
// double quote, comma or semicolon anywhere. The conversion itself takes
// any member as it stands.
#ifndef ROSTRIX_CONVERT_MAIL_ADDRESS_H_
#define ROSTRIX_CONVERT_MAIL_ADDRESS_H_

#include <string>
#include <string_view>

enum class AddressFault : unsigned char {
  kNone,          // a mail address
  kByte,          // holds a byte no address holds (see `byte`)
  kNoAt,          // holds no @
  kManyAt,        // holds more than one @
  kNoLocalPart,   // nothing before the @
  kNoDomain,      // nothing after the @
  kNoDotInDomain  // a domain without a dot
};

struct AddressCheck {
  AddressFault fault = AddressFault::kNone;
  char byte = 0;  // kByte: the first such byte
};

AddressCheck CheckAddress(std::string_view text);

inline bool IsMailAddress(std::string_view text) {
  return CheckAddress(text).fault == AddressFault::kNone;
}

// Appends what the fault is, as the end of a sentence: "holds no @", ...
void AppendAddressFault(const AddressCheck& check, std::string* text);

#endif  // ROSTRIX_CONVERT_MAIL_ADDRESS_H_
