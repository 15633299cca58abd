// The pending error code, the I/O check and the run-time error report.
// A failed console or file operation records its code here instead of
// stopping the run; the check after the statement ends the run with the
// report when a code is pending. Owns PendingCode.
#ifndef ROSTRIX_TEXTIO_IO_CHECK_H_
#define ROSTRIX_TEXTIO_IO_CHECK_H_

#include <cstdint>

// The code of the last failed operation since the last check; 0 for none.
extern int PendingCode;

// Records `code` as pending when it is not 0; a later failure replaces an
// earlier one.
void RecordFailure(int code);

// Ends the run with the report when a code is pending. `place` names the
// checking statement in the report.
void CheckIo(std::uint32_t place);

// Writes out what standard output holds, then "Runtime error NNN at PPPPPPPP"
// and CR LF straight to standard output (failures ignored), and ends the
// process with `number` (0 to 255) as exit status. Open files other than the
// standard streams are not closed: what waits in their buffers is lost.
[[noreturn]] void RunTimeError(int number, std::uint32_t place);

// Ends the process the ordinary way: standard output's buffer is written out
// (a failure there is ignored) and the exit status is `status`.
[[noreturn]] void EndProcess(int status);

// Makes running out of memory anywhere end the run with report 203.
void InstallOutOfMemoryHandler();

// Formats the report line (29 characters, no line end) into `line`.
void FormatRunTimeError(int number, std::uint32_t place, char line[29]);

#endif  // ROSTRIX_TEXTIO_IO_CHECK_H_
