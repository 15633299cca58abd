/*
 * Defines PendingCode, which starts at 0, so no check fails before a failure is recorded.
 */
#include "textio/pending_code.h"

int PendingCode = 0;
