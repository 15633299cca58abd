/*
 * Holds the two console streams, each opened at its first use, and the list of file names the
 * console text must stay off. Every write here goes through StandardOutput, so moving it with
 * MoveConsoleTo changes only its handle and kind. Text already buffered is written later to the
 * new stream. Each name passed in is kept, so a later move is checked against all of them.
 */
#include "textio/console.h"

#include <vector>

#include "platform/platform.h"

namespace {

TextInput standard_input;
TextOutput standard_output;
bool standard_input_open = false;
bool standard_output_open = false;
// The files the console's text must stay off, by name ("" for standard
// input's).
std::vector<std::string> kept_off;

// Tests the stream against every name recorded so far, not only the newest.
bool WritesAnyKeptOff(platform::FileHandle stream) {
  for (const std::string& name : kept_off) {
    if (platform::StreamWritesFile(stream, name)) {
      return true;
    }
  }
  return false;
}

// What the buffer holds goes with the text to its new stream.
void MoveConsoleTo(platform::FileHandle handle) {
  TextOutput* out = StandardOutput();
  // No handle has no kind to query; it is given pipe kind.
  platform::FileKind kind = handle == platform::kNoFile
                                ? platform::FileKind::kPipe
                                : platform::QueryFileKind(handle);
  if (kind == platform::FileKind::kUnknown) {  // closed: nowhere
    handle = platform::kNoFile;
    kind = platform::FileKind::kPipe;
  }
  out->handle = handle;
  out->kind = kind;
  // Clears any unusable code of the old stream, such as the one set when standard output was
  // closed at start.
  out->unusable_code = 0;
}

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

void KeepConsoleOffFile(const std::string& name) {
  kept_off.push_back(name);
  TextOutput* out = StandardOutput();
  // Nothing to do when the text already goes nowhere or this stream does not write the file.
  if (out->handle == platform::kNoFile ||
      !platform::StreamWritesFile(out->handle, name)) {
    return;
  }
  // Off standard output to standard error, unless that writes one of the
  // files too (2>&1); off standard error to nowhere.
  bool from_output = out->handle == platform::StandardOutputHandle();
  MoveConsoleTo(from_output ? platform::StandardErrorHandle()
                            : platform::kNoFile);
  // Tested against the whole list, since standard error may write a file named in an earlier call.
  if (from_output && out->handle != platform::kNoFile &&
      WritesAnyKeptOff(out->handle)) {
    MoveConsoleTo(platform::kNoFile);
  }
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
