// The steps by which a list is read line by line, each followed by the I/O
// check: its start, then one line at a time. The conversion, the check and
// the export reader all read through them.
#ifndef ROSTRIX_TEXTIO_LIST_LINES_H_
#define ROSTRIX_TEXTIO_LIST_LINES_H_

#include <string_view>

#include "textio/text_input.h"

// The start of the list in `in`: a UTF-8 byte-order mark is skipped. Then
// the I/O check.
void StartList(TextInput* in);

// The end test, then the next line into `line`, each followed by the I/O
// check. False at the end of the list. `line` lies in the reader's buffer
// and is valid until the next read.
bool NextListLine(TextInput* in, std::string_view* line);

#endif  // ROSTRIX_TEXTIO_LIST_LINES_H_
