// The console streams: standard input and standard output as text files,
// each opened at its first use and shared by everything that reads or
// writes them, so no byte is lost or reordered between the dialogue and a
// member list read from, or written to, a standard stream.
#ifndef ROSTRIX_TEXTIO_CONSOLE_H_
#define ROSTRIX_TEXTIO_CONSOLE_H_

#include <string>
#include <string_view>

#include "textio/text_input.h"
#include "textio/text_output.h"

// Standard input as a text file; opened by the first call.
TextInput* StandardInput();

// Whether `in` is standard input. Opens nothing.
bool IsStandardInput(const TextInput* in);

// Standard output as a text file; opened by the first call. When the system
// cannot tell what it is (it was closed at start), every write records code
// 105.
TextOutput* StandardOutput();

// Keeps the console's text (what standard output holds and all that
// follows: messages, prompts, the report) off every stream that writes the
// file `name`, or standard input's file for an empty name: text written
// there would change a file the run reads or writes. It then goes to
// standard error instead, or nowhere when standard error writes one of the
// files named so far too, or is closed. Called for each file of the run as
// soon as its name is known, before the first byte of text reaches the
// system where that can be.
void KeepConsoleOffFile(const std::string& name);

// Whether `out` is standard output. Opens nothing.
bool IsStandardOutput(const TextOutput* out);

// One write statement to standard output: `text`, without a line end.
void ConsoleWrite(std::string_view text);

// One write statement to standard output: `text` and `more`, then CR LF.
void ConsoleWriteLine(std::string_view text, std::string_view more = {});

#endif  // ROSTRIX_TEXTIO_CONSOLE_H_
