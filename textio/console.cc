#include "textio/console.h"

#include "platform/platform.h"

namespace {

TextInput standard_input;
TextOutput standard_output;
bool standard_input_open = false;
bool standard_output_open = false;

}  // namespace

TextInput* StandardInput() {
  if (!standard_input_open) {
    OpenTextInput(&standard_input, platform::StandardInputHandle());
    standard_input_open = true;
  }
  return &standard_input;
}

bool IsStandardInput(const TextInput* in) { return in == &standard_input; }

TextOutput* StandardOutput() {
  if (!standard_output_open) {
    platform::FileHandle handle = platform::StandardOutputHandle();
    platform::FileKind kind = platform::QueryFileKind(handle);
    OpenTextOutput(&standard_output, handle, kind);
    if (kind == platform::FileKind::kUnknown) {
      standard_output.unusable_code = platform::kErrorUnknownKind;
    }
    standard_output_open = true;
  }
  return &standard_output;
}

bool IsStandardOutput(const TextOutput* out) { return out == &standard_output; }

void ConsoleWrite(std::string_view text) {
  TextOutput* out = StandardOutput();
  WriteText(out, text);
  EndWriteStatement(out);
}

void ConsoleWriteLine(std::string_view text, std::string_view more) {
  TextOutput* out = StandardOutput();
  WriteText(out, text);
  WriteText(out, more);
  WriteLineEnd(out);
  EndWriteStatement(out);
}
