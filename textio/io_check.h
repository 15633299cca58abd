// The I/O check and the run-time error report, and the two ways a run ends.
// The check after a statement ends the run with the report when a code is
// pending (pending_code.h). Sits above the console streams, whose buffered
// output it writes out before the process ends.
#ifndef ROSTRIX_TEXTIO_IO_CHECK_H_
#define ROSTRIX_TEXTIO_IO_CHECK_H_

#include <cstdint>

#include "textio/pending_code.h"

// Writes out what standard output holds, then "Runtime error NNN at PPPPPPPP"
// and CR LF straight to standard output (failures ignored), and ends the
// process with `number` (0 to 255) as exit status. Open files other than the
// standard streams are not closed: what waits in their buffers is lost.
[[noreturn]] void RunTimeError(int number, std::uint32_t place);

// Ends the run with the report when a code is pending. `place` names the
// checking statement in the report. Inline: it follows every statement.
inline void CheckIo(std::uint32_t place) {
  if (PendingCode != 0) {
    RunTimeError(PendingCode & 0xFF, place);
  }
}

// Ends the process the ordinary way: standard output's buffer is written out
// (a failure there is ignored) and the exit status is `status`. Other files'
// buffers are not written.
[[noreturn]] void FlushOutputAndExit(int status);

// Makes running out of memory anywhere end the run with report 203.
void InstallOutOfMemoryHandler();

// Formats the report line (29 characters, no line end) into `line`.
void FormatRunTimeError(int number, std::uint32_t place, char line[29]);

#endif  // ROSTRIX_TEXTIO_IO_CHECK_H_
