#include "textio/text_input.h"

#include <cstring>

#include "textio/byte_scan.h"
#include "textio/pending_code.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Makes room behind the bytes held when there is none: they move to the
// buffer's front, or, when they fill it (one long line), to a buffer twice
// the size. Offsets from `pos` stay valid; pointers into the buffer do not.
void MakeRoom(TextInput* in) {
  if (in->end < in->capacity) {
    return;
  }
  std::size_t held = in->end - in->pos;
  if (held < in->capacity) {
    std::memmove(in->buffer.get(), in->buffer.get() + in->pos, held);
  } else {
    std::unique_ptr<char[]> bigger(new char[2 * in->capacity]);
    std::memcpy(bigger.get(), in->buffer.get() + in->pos, held);
    in->buffer = std::move(bigger);
    in->capacity *= 2;
  }
  in->pos = 0;
  in->end = held;
}

// Reads more bytes behind those held; false when the data has ended.
bool ReadMore(TextInput* in) {
  if (in->at_end) {
    return false;
  }
  if (in->pos == in->end) {
    in->pos = 0;
    in->end = 0;
  }
  MakeRoom(in);
  std::size_t got = 0;
  int code = platform::ReadFile(in->handle, in->buffer.get() + in->end,
                                in->capacity - in->end, &got);
  // A pipe closed at its writing end is the end of the data, not a failure.
  if (code == platform::kErrorBrokenPipe) {
    code = 0;
  }
  RecordFailure(code);
  if (code != 0 || got == 0) {
    in->at_end = true;
    return false;
  }
  in->end += got;
  return true;
}

void Advance(TextInput* in, std::size_t n) { in->pos += n; }

// The line of `size` bytes at the read position, which then moves
// `through` bytes on, past the line and its line end.
std::string_view TakeLine(TextInput* in, std::size_t size,
                          std::size_t through) {
  std::string_view line(in->buffer.get() + in->pos, size);
  Advance(in, through);
  return line;
}

}  // namespace

void OpenTextInput(TextInput* in, platform::FileHandle handle) {
  in->handle = handle;
  if (!in->buffer) {
    in->buffer.reset(new char[kTextInputBufferSize]);
    in->capacity = kTextInputBufferSize;
  }
  in->pos = 0;
  in->end = 0;
  in->at_end = false;
  in->dropped_cr = false;
  in->ended_at_end_of_data = false;
}

bool InputAtEnd(TextInput* in) {
  if (in->pos == in->end && !ReadMore(in)) {
    return true;
  }
  return in->buffer[in->pos] == kEndOfData;
}

std::string_view ReadInputLine(TextInput* in) {
  in->dropped_cr = false;
  in->ended_at_end_of_data = false;
  // From the read position on, the buffer holds the line's first `kept`
  // bytes; from `scan` on, the bytes not yet looked at. The two differ by
  // the lone CRs dropped so far, over which the rest of the line is moved.
  std::size_t kept = 0;
  std::size_t scan = 0;
  for (;;) {
    char* line = in->buffer.get() + in->pos;
    std::size_t held = in->end - in->pos;
    std::size_t stop =
        scan + FindFirstOf(line + scan, held - scan, '\n', '\r', kEndOfData);
    if (kept != scan) {
      std::memmove(line + kept, line + scan, stop - scan);
    }
    kept += stop - scan;
    scan = stop;
    if (stop == held) {
      if (!ReadMore(in)) {
        return TakeLine(in, kept, scan);  // the end of the data ends it
      }
      continue;
    }
    char stop_byte = line[stop];
    if (stop_byte == kEndOfData) {
      in->ended_at_end_of_data = true;
      return TakeLine(in, kept, stop);  // never passed
    }
    // A CR ends the line only with an LF right after it, which may come
    // with the next read; a CR with none after it in the data is dropped.
    if (stop + 1 == held && stop_byte == '\r') {
      if (!ReadMore(in)) {
        in->dropped_cr = true;
        return TakeLine(in, kept, stop + 1);
      }
      continue;  // the CR is found again, now with the byte after it
    }
    // The line end's length: 1 for LF, 2 for CR LF, 0 for a lone CR. Worked
    // out without a branch on which it is, as lists mix the two.
    std::size_t after = stop + 1 < held ? stop + 1 : stop;
    std::size_t line_end = (stop_byte == '\n') |
                           ((stop_byte == '\r') & (line[after] == '\n')) << 1;
    if (line_end != 0) {
      return TakeLine(in, kept, stop + line_end);
    }
    in->dropped_cr = true;
    scan = stop + 1;
  }
}

void SkipTextLine(TextInput* in) { ReadInputLine(in); }

void ReadConsoleName(TextInput* in, std::size_t max_length, std::string* name,
                     bool* too_long) {
  name->clear();
  *too_long = false;
  // Byte by byte, so that a line longer than `max_length` is never read
  // whole: a source that never ends a line (/dev/zero) is refused at once.
  while (!InputAtEnd(in)) {
    char c = in->buffer[in->pos];
    if (c == '\n') {
      Advance(in, 1);
      return;
    }
    if (c == '\r') {
      bool line_end = PeekTextInput(in, 2) == "\r\n";
      Advance(in, line_end ? 2 : 1);  // a lone CR is dropped
      if (line_end) {
        return;
      }
      continue;
    }
    if (name->size() == max_length) {
      *too_long = true;
      return;
    }
    name->push_back(c);
    Advance(in, 1);
  }
}

char ReadTextChar(TextInput* in) {
  if (InputAtEnd(in)) {
    return kEndOfData;
  }
  char c = in->buffer[in->pos];
  Advance(in, 1);
  return c;
}

std::string_view PeekTextInput(TextInput* in, std::size_t count) {
  while (in->end - in->pos < count && ReadMore(in)) {
  }
  std::size_t held = in->end - in->pos;
  return std::string_view(in->buffer.get() + in->pos,
                          count < held ? count : held);
}

std::uint64_t CountBytesAfterEndOfData(TextInput* in, bool read_to_end) {
  std::uint64_t count = in->end - in->pos - 1;
  in->pos = in->end;
  while (read_to_end && ReadMore(in)) {
    count += in->end - in->pos;
    in->pos = in->end;
  }
  return count;
}

void SkipByteOrderMark(TextInput* in) {
  // One byte more at a time: once the data cannot begin with the mark, no
  // more is read, so a console is not kept waiting for a further line.
  for (std::size_t n = 1; n <= kByteOrderMark.size(); ++n) {
    if (PeekTextInput(in, n) != kByteOrderMark.substr(0, n)) {
      return;
    }
  }
  Advance(in, kByteOrderMark.size());
}
