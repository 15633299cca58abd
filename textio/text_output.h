// Buffered text output with CR LF line ends. Bytes collect in a buffer of
// 128 bytes that goes to the system in one write call the moment it is full,
// and when the output is flushed or closed. On a character device the buffer
// also goes out at the end of every write statement. A failed write records
// its code as pending (see pending_code.h) and the buffer starts again empty.
#ifndef ROSTRIX_TEXTIO_TEXT_OUTPUT_H_
#define ROSTRIX_TEXTIO_TEXT_OUTPUT_H_

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

constexpr std::size_t kTextOutputBufferSize = 128;
constexpr std::string_view kLineEnd = "\r\n";

struct TextOutput {
  // kNoFile: the bytes are taken and dropped, with no system call.
  platform::FileHandle handle = platform::kNoFile;
  platform::FileKind kind = platform::FileKind::kDisk;
  // Not 0 when the stream cannot be used at all: every write records it.
  int unusable_code = 0;
  std::size_t count = 0;
  char buffer[kTextOutputBufferSize];
};

// Prepares `out` for writing to `handle`, which is open and of kind `kind`.
void OpenTextOutput(TextOutput* out, platform::FileHandle handle,
                    platform::FileKind kind);

// Appends bytes; full 128-byte blocks go to the system as they complete.
void WriteText(TextOutput* out, std::string_view text);

// Appends the line end, CR LF.
void WriteLineEnd(TextOutput* out);

// Ends a write statement: on a character device the buffer goes out now.
void EndWriteStatement(TextOutput* out);

// Hands the buffered bytes to the system.
void FlushTextOutput(TextOutput* out);

#endif  // ROSTRIX_TEXTIO_TEXT_OUTPUT_H_
