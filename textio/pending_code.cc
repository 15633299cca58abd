#include "textio/pending_code.h"

int PendingCode = 0;

void RecordFailure(int code) {
  if (code != 0) {
    PendingCode = code;
  }
}
