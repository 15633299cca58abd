// The whole run: obtains the two file names from the command line or the
// console, opens both files, converts, prints the count, closes both files
// and ends the process. Owns the program's state below.
#ifndef ROSTRIX_APP_DRIVER_H_
#define ROSTRIX_APP_DRIVER_H_

#include <string>

#include "textio/text_input.h"
#include "textio/text_output.h"

extern std::string InputFileName;   // empty: standard input
extern std::string OutputFileName;  // empty: standard output
extern bool OverwriteCheck;         // false when -o, -O or /O is given
extern TextInput* InputFile;        // open from SelectFiles to the end
extern TextOutput* OutputFile;      // open from SelectFiles to the end

// Obtains the names, runs the file checks and opens both files. Ends the
// process itself when a check stops the run or an operation fails.
void SelectFiles();

// The main sequence, from the command line to the exit status.
[[noreturn]] void RunProgram();

#endif  // ROSTRIX_APP_DRIVER_H_
