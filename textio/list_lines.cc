/*
 * Each step of the reader is followed by CheckIo with its own place, so the first failed read ends
 * the run and names that step.
 */
#include "textio/list_lines.h"

#include <cstdint>

#include "textio/io_check.h"

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceMark = 0x00402020;
constexpr std::uint32_t kPlaceEndTest = 0x00402030;
constexpr std::uint32_t kPlaceReadLine = 0x00402040;

}  // namespace

void StartList(TextInput* in) {
  SkipByteOrderMark(in);
  CheckIo(kPlaceMark);
}

bool NextListLine(TextInput* in, std::string_view* line) {
  bool at_end = InputAtEnd(in);
  // Checked before the end result is used, so a failed read stops the run rather than passing for
  // the list's end.
  CheckIo(kPlaceEndTest);
  if (at_end) {
    return false;
  }
  *line = ReadInputLine(in);
  CheckIo(kPlaceReadLine);
  return true;
}
