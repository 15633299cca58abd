// Cutting the command line into arguments. Items are separated by blanks
// and other characters from 1 to 32 outside double quotes; quotes group and
// vanish; a backslash is an ordinary character; a pair of adjacent quotes
// where an item may begin is skipped, so "" is never an argument.
#ifndef ROSTRIX_APP_COMMAND_LINE_H_
#define ROSTRIX_APP_COMMAND_LINE_H_

#include <string>
#include <vector>

// The arguments in `text` (the program's name first, which is no argument),
// up to the first item that comes out empty.
std::vector<std::string> CutCommandLine(const std::string& text);

#endif  // ROSTRIX_APP_COMMAND_LINE_H_
