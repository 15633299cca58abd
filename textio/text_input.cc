#include "textio/text_input.h"

#include <algorithm>
#include <cstring>

#include "textio/byte_scan.h"
#include "textio/io_check.h"

namespace {

// Reads more bytes behind those held; false when the data has ended.
bool ReadMore(TextInput* in) {
  if (in->at_end) {
    return false;
  }
  std::size_t ask = std::min(in->read_size, kTextInputBufferSize - in->end);
  std::size_t got = 0;
  int code =
      platform::ReadFile(in->handle, in->buffer.get() + in->end, ask, &got);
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

// One step towards holding `count` bytes from `pos` on: moves the held
// bytes to the front of the buffer and reads once more. False when `count`
// bytes are held or the data has ended.
bool ReadTowards(TextInput* in, std::size_t count) {
  if (in->end - in->pos >= count) {
    return false;
  }
  if (in->pos > 0) {
    std::memmove(in->buffer.get(), in->buffer.get() + in->pos,
                 in->end - in->pos);
    in->end -= in->pos;
    in->pos = 0;
  }
  return ReadMore(in);
}

// Makes at least one byte available; false at the end of the data.
bool Fill(TextInput* in) {
  if (in->pos < in->end) {
    return true;
  }
  in->pos = 0;
  in->end = 0;
  return ReadMore(in);
}

void Advance(TextInput* in, std::size_t n) {
  in->pos += n;
  in->consumed += n;
}

void AppendWithoutCr(std::string* line, const char* data, std::size_t size) {
  const char* cr;
  while ((cr = static_cast<const char*>(std::memchr(data, '\r', size)))) {
    line->append(data, static_cast<std::size_t>(cr - data));
    size -= static_cast<std::size_t>(cr - data) + 1;
    data = cr + 1;
  }
  line->append(data, size);
}

// The offset of the first LF, CR or 0x1A in `held` from `from` on, or the
// size of `held`: one pass over a line instead of a memchr per byte value,
// and 64 bytes a step, so that most lines take one.
std::size_t FindLineStop(std::string_view held, std::size_t from) {
  for (std::size_t at = from; at < held.size(); at += 4 * kScanWidth) {
    std::uint64_t mask = MatchMask64(held, at, '\n', '\r', kEndOfData);
    if (mask != 0) {
      return at + static_cast<std::size_t>(LowestSetBit(mask));
    }
  }
  return held.size();
}

// Moves through the rest of the current line, handing its bytes (CRs
// included) to `take`. Stops after an LF, or before 0x1A or the end.
template <typename Take>
void WalkLine(TextInput* in, Take take) {
  while (Fill(in)) {
    const char* start = in->buffer.get() + in->pos;
    std::size_t held = in->end - in->pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', held));
    std::size_t span = lf ? static_cast<std::size_t>(lf - start) : held;
    const char* stop =
        static_cast<const char*>(std::memchr(start, kEndOfData, span));
    if (stop != nullptr) {
      span = static_cast<std::size_t>(stop - start);
      take(start, span);
      Advance(in, span);
      return;
    }
    take(start, span);
    if (lf != nullptr) {
      Advance(in, span + 1);
      return;
    }
    Advance(in, span);
  }
}

}  // namespace

void OpenTextInput(TextInput* in, platform::FileHandle handle,
                   std::size_t read_size) {
  in->handle = handle;
  if (!in->buffer) {
    in->buffer.reset(new char[kTextInputBufferSize]);
  }
  in->read_size = std::clamp<std::size_t>(read_size, 1, kTextInputBufferSize);
  in->pos = 0;
  in->end = 0;
  in->at_end = false;
  in->consumed = 0;
}

bool TextAtEnd(TextInput* in) {
  return !Fill(in) || in->buffer[in->pos] == kEndOfData;
}

void ReadTextLine(TextInput* in, std::string* line) {
  line->clear();
  WalkLine(in, [line](const char* data, std::size_t size) {
    AppendWithoutCr(line, data, size);
  });
}

std::string_view ReadTextLineView(TextInput* in, std::string* storage) {
  // The usual line lies whole in the buffer, ended by LF or CR LF.
  if (in->pos < in->end) {
    std::string_view held(in->buffer.get(), in->end);
    std::size_t stop = FindLineStop(held, in->pos);
    std::string_view line = held.substr(in->pos, stop - in->pos);
    if (stop < held.size() && held[stop] == '\n') {
      Advance(in, line.size() + 1);
      return line;
    }
    if (stop + 1 < held.size() && held[stop] == '\r' &&
        held[stop + 1] == '\n') {
      Advance(in, line.size() + 2);
      return line;
    }
  }
  ReadTextLine(in, storage);
  return *storage;
}

void SkipTextLine(TextInput* in) {
  WalkLine(in, [](const char*, std::size_t) {});
}

void ReadConsoleName(TextInput* in, std::size_t max_length, std::string* name,
                     bool* too_long) {
  name->clear();
  *too_long = false;
  while (Fill(in)) {
    char c = in->buffer[in->pos];
    if (c == '\n' || c == kEndOfData) {
      break;
    }
    if (c != '\r') {
      if (name->size() == max_length) {
        *too_long = true;
        break;
      }
      name->push_back(c);
    }
    Advance(in, 1);
  }
  SkipTextLine(in);
}

char ReadTextChar(TextInput* in) {
  if (TextAtEnd(in)) {
    return kEndOfData;
  }
  char c = in->buffer[in->pos];
  Advance(in, 1);
  return c;
}

std::string_view PeekTextInput(TextInput* in, std::size_t count) {
  count = std::min(count, kTextInputBufferSize);
  while (ReadTowards(in, count)) {
  }
  return std::string_view(in->buffer.get() + in->pos,
                          std::min(count, in->end - in->pos));
}

void SkipByteOrderMark(TextInput* in) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (in->consumed != 0) {
    return;
  }
  // More is read only while what is held may still be the mark: a console
  // line shorter than three bytes must not wait for a second line.
  std::string_view held(in->buffer.get() + in->pos, in->end - in->pos);
  while (kMark.substr(0, held.size()) == held.substr(0, kMark.size()) &&
         ReadTowards(in, kMark.size())) {
    held = std::string_view(in->buffer.get() + in->pos, in->end - in->pos);
  }
  if (held.substr(0, kMark.size()) == kMark) {
    Advance(in, kMark.size());
  }
}
