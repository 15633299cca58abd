#include "textio/text_output.h"

#include <cstring>

#include "textio/pending_code.h"

namespace {

// memmove, not memcpy: GCC expands a memcpy whose size it knows to stay
// under 128 bytes into rep movsq, whose start-up costs more than such a
// short copy, right after each write call; memmove stays a call to the C
// library's vector copy.
void CopyBytes(char* to, const char* from, std::size_t size) {
  std::memmove(to, from, size);
}

void WriteBlock(TextOutput* out, const char* data, std::size_t size) {
  if (out->handle == platform::kNoFile) {
    return;
  }
  RecordFailure(platform::WriteFile(out->handle, data, size));
}

}  // namespace

void OpenTextOutput(TextOutput* out, platform::FileHandle handle,
                    platform::FileKind kind) {
  out->handle = handle;
  out->kind = kind;
  out->count = 0;
  out->unusable_code = 0;
}

void WriteText(TextOutput* out, std::string_view text) {
  if (out->unusable_code != 0) {
    RecordFailure(out->unusable_code);
    return;
  }
  // An empty text may have no data at all, and memcpy must not see that.
  if (text.empty()) {
    return;
  }
  const char* data = text.data();
  std::size_t size = text.size();
  if (out->count > 0) {
    std::size_t room = kTextOutputBufferSize - out->count;
    if (size < room) {
      CopyBytes(out->buffer + out->count, data, size);
      out->count += size;
      return;
    }
    CopyBytes(out->buffer + out->count, data, room);
    WriteBlock(out, out->buffer, kTextOutputBufferSize);
    out->count = 0;
    data += room;
    size -= room;
  }
  // Whole blocks go straight from the text, each in its own write call, as
  // if they had passed through the buffer.
  while (size >= kTextOutputBufferSize) {
    WriteBlock(out, data, kTextOutputBufferSize);
    data += kTextOutputBufferSize;
    size -= kTextOutputBufferSize;
  }
  if (size > 0) {
    CopyBytes(out->buffer, data, size);
  }
  out->count = size;
}

void WriteLineEnd(TextOutput* out) {
  // Every line ends so: where both bytes fit, they go in without a copy.
  if (out->unusable_code == 0 &&
      out->count + kLineEnd.size() < kTextOutputBufferSize) {
    out->buffer[out->count] = kLineEnd[0];
    out->buffer[out->count + 1] = kLineEnd[1];
    out->count += kLineEnd.size();
    return;
  }
  WriteText(out, kLineEnd);
}

void EndWriteStatement(TextOutput* out) {
  if (out->kind == platform::FileKind::kCharDevice) {
    FlushTextOutput(out);
  }
}

void FlushTextOutput(TextOutput* out) {
  if (out->count > 0) {
    WriteBlock(out, out->buffer, out->count);
    out->count = 0;
  }
}
