#include "textio/console.h"

namespace {

constexpr int kUnknownKind = 105;

TextInput standard_in;
TextOutput standard_out;
bool standard_in_open = false;
bool standard_out_open = false;

}  // namespace

TextInput* StandardIn() {
  if (!standard_in_open) {
    OpenTextInput(&standard_in, platform::StandardInput());
    standard_in_open = true;
  }
  return &standard_in;
}

bool IsStandardIn(const TextInput* in) { return in == &standard_in; }

TextOutput* StandardOut() {
  if (!standard_out_open) {
    platform::FileHandle handle = platform::StandardOutput();
    platform::FileKind kind = platform::QueryFileKind(handle);
    OpenTextOutput(&standard_out, handle, kind);
    if (kind == platform::FileKind::kUnknown) {
      standard_out.unusable_code = kUnknownKind;
    }
    standard_out_open = true;
  }
  return &standard_out;
}

TextOutput* StandardOutputIfOpen() {
  return standard_out_open ? &standard_out : nullptr;
}

void ConsoleWrite(std::string_view text) {
  TextOutput* out = StandardOut();
  WriteText(out, text);
  EndWriteStatement(out);
}

void ConsoleWriteLine(std::string_view text, std::string_view more) {
  TextOutput* out = StandardOut();
  WriteText(out, text);
  WriteText(out, more);
  WriteLineEnd(out);
  EndWriteStatement(out);
}
