// Buffered 8-bit text input, by one set of line rules for files and the
// console alike: LF ends a line, a CR is never stored (so CR LF ends a line
// and a lone CR is dropped), the byte 0x1A ends the data wherever it stands
// and is never passed, and the end of the data ends the last line. A failed
// read records its code as pending (see io_check.h) and counts as the end.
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
  std::unique_ptr<char[]> buffer;
  std::size_t read_size = kTextInputBufferSize;  // bytes asked of one read
  std::size_t pos = 0;                           // next byte to take
  std::size_t end = 0;                           // end of the bytes held
  bool at_end = false;         // the system has reported the end of the data
  std::uint64_t consumed = 0;  // bytes moved past since the stream was opened
};

// Prepares `in` to read from `handle`. `read_size` (at most the buffer size)
// is how many bytes each read asks for; results never depend on it.
void OpenTextInput(TextInput* in, platform::FileHandle handle,
                   std::size_t read_size = kTextInputBufferSize);

// True when no further line remains: the data is at its end, or the next
// byte is 0x1A. Consumes nothing.
bool TextAtEnd(TextInput* in);

// Reads the next line into `line` (without its line end) and moves past it.
void ReadTextLine(TextInput* in, std::string* line);

// Reads the next line as ReadTextLine does, without copying it when it can:
// the result points into the input buffer when the line and its line end
// are held there whole and it has no CR to drop, and into `storage`
// otherwise. It is valid until the next operation on `in` or `storage`.
std::string_view ReadTextLineView(TextInput* in, std::string* storage);

// Reads a name typed at the console: up to `max_length` characters of the
// line, then skips the rest of the line through its line end. *too_long is
// set when a further character follows the taken ones on that line.
void ReadConsoleName(TextInput* in, std::size_t max_length, std::string* name,
                     bool* too_long);

// Reads one character; 0x1A at the end of the data, which it never passes.
char ReadTextChar(TextInput* in);

// Skips the rest of the current line through its line end.
void SkipTextLine(TextInput* in);

// The first bytes held, up to `count` (at most the buffer size): reads until
// that many are held or the data ends, and consumes nothing, so that later
// reads see the same bytes again. Waits for data as a read does.
std::string_view PeekTextInput(TextInput* in, std::size_t count);

// When nothing has been read from `in` yet and its data begins with the
// UTF-8 byte-order mark EF BB BF, moves past those three bytes.
void SkipByteOrderMark(TextInput* in);

#endif  // ROSTRIX_TEXTIO_TEXT_INPUT_H_
