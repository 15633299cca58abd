// Buffered 8-bit text input, by one set of line rules for files and the
// console alike: LF ends a line, CR LF ends a line, a lone CR is dropped,
// the byte 0x1A ends the data wherever it stands and is never passed, and
// the end of the data ends the last line. A failed read records its code
// as pending (see pending_code.h) and counts as the end.
#ifndef ROSTRIX_TEXTIO_TEXT_INPUT_H_
#define ROSTRIX_TEXTIO_TEXT_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

constexpr std::size_t kTextInputBufferSize = 64 * 1024;
constexpr char kEndOfData = 0x1A;  // Ctrl-Z

struct TextInput {
  platform::FileHandle handle = platform::kNoFile;
  // The bytes held, buffer[pos, end). A line is gathered here whole: the
  // buffer grows beyond kTextInputBufferSize only for a longer line.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t pos = 0;  // next byte to take
  std::size_t end = 0;  // end of the bytes held
  bool at_end = false;  // the system has reported the end of the data
  // What ended the last line read: it held lone CRs, now dropped; it was
  // ended by 0x1A rather than by a line end or the end of the data.
  bool dropped_cr = false;
  bool ended_at_end_of_data = false;
};

// Prepares `in` to read from `handle`.
void OpenTextInput(TextInput* in, platform::FileHandle handle);

// True when no further line remains: the data is at its end, or the next
// byte is 0x1A. Consumes nothing.
bool InputAtEnd(TextInput* in);

// Reads the next line, without its line end, and moves past it; at the end
// of the data the line is empty. The text lies in the input's buffer and is
// valid until the next operation on `in`.
std::string_view ReadInputLine(TextInput* in);

// Reads a name typed at the console: the next line, and moves past it. When
// the line holds more than `max_length` characters, *too_long is set as
// soon as the one after them arrives, and nothing more is read: the rest of
// the line is left where it is.
void ReadConsoleName(TextInput* in, std::size_t max_length, std::string* name,
                     bool* too_long);

// Reads one character; 0x1A at the end of the data, which it never passes.
char ReadTextChar(TextInput* in);

// Skips the rest of the current line through its line end.
void SkipTextLine(TextInput* in);

// The next bytes of the data, up to `count` of them (fewer only where the
// data ends sooner), without taking them. Valid until the next operation
// on `in`.
std::string_view PeekTextInput(TextInput* in, std::size_t count);

// With the read position at the 0x1A that ends the data: moves past the
// bytes held after it and returns how many there are, which no line holds.
// With `read_to_end`, reads on to the real end and counts those too (only
// for a source that ends, such as a disk file).
std::uint64_t CountBytesAfterEndOfData(TextInput* in, bool read_to_end);

// Where a list begins: when the data at the read position begins with the
// UTF-8 byte-order mark EF BB BF, moves past those three bytes.
void SkipByteOrderMark(TextInput* in);

#endif  // ROSTRIX_TEXTIO_TEXT_INPUT_H_
