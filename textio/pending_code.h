// The pending error code: a failed console or file operation records its
// code here instead of stopping the run, and the I/O check (io_check.h)
// reads it after the statement. A leaf: it includes nothing of the program.
// Owns PendingCode.
#ifndef ROSTRIX_TEXTIO_PENDING_CODE_H_
#define ROSTRIX_TEXTIO_PENDING_CODE_H_

// The code of the last failed operation since the last check; 0 for none.
extern int PendingCode;

// Records `code` as pending when it is not 0; a later failure replaces an
// earlier one.
inline void RecordFailure(int code) {
  if (code != 0) {
    PendingCode = code;
  }
}

#endif  // ROSTRIX_TEXTIO_PENDING_CODE_H_
