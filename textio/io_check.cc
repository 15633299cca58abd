/*
 * Formats and writes the run-time error report, then ends the process; the out-of-memory handler
 * sends allocation failures to the same report. Standard output is flushed first, so the report
 * follows all text written before it.
 */
#include "textio/io_check.h"

#include <new>

#include "platform/platform.h"
#include "textio/console.h"
#include "textio/text_output.h"

namespace {

constexpr std::uint32_t kOutOfMemoryPlace = 0x00400203;

void OutOfMemory() {
  RunTimeError(platform::kErrorOutOfMemory, kOutOfMemoryPlace);
}

}  // namespace

void FormatRunTimeError(int number, std::uint32_t place, char line[29]) {
  static const char kTemplate[] = "Runtime error     at 00000000";
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 29; ++i) {
    line[i] = kTemplate[i];
  }
  // The number, right-aligned in columns 15 to 17.
  int column = 16;
  // For 32, '2' goes to index 16 and '3' to 15, then the loop stops; at most three digits land, at
  // indices 14 to 16.
  do {
    line[column--] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && column >= 14);
  // The place, upper-case hexadecimal in columns 22 to 29.
  for (int i = 28; i >= 21; --i) {
    line[i] = kHex[place & 0xF];
    place >>= 4;
  }
}

void RunTimeError(int number, std::uint32_t place) {
  // The report must work with no memory left: it allocates nothing.
  std::set_new_handler(nullptr);
  TextOutput* out = StandardOutput();
  FlushTextOutput(out);
  char line[31];
  // Masked to 0 to 255, the range the exit status below also takes.
  FormatRunTimeError(number & 0xFF, place, line);
  line[29] = '\r';
  line[30] = '\n';
  // When the console was moved to nowhere, no report is written, but the process still ends with
  // the status.
  if (out->handle != platform::kNoFile) {
    platform::WriteFile(out->handle, line, sizeof line);
  }
  platform::ExitImmediately(number & 0xFF);
}

void FlushOutputAndExit(int status) {
  FlushTextOutput(StandardOutput());
  platform::ExitImmediately(status);
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }
