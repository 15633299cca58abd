// The checks between naming the files and opening them: the input file must
// be there and be a member list, and an existing output file is replaced
// only with the user's consent. Each check takes what it checks, says on the
// console what it found, and returns what it decided; what follows (going
// on, or closing the input and ending the run) is the driver's.
#ifndef ROSTRIX_APP_FILE_CHECKS_H_
#define ROSTRIX_APP_FILE_CHECKS_H_

#include <string>

#include "textio/text_input.h"

// False when `name` holds a NUL byte: the system would read the name only up
// to that byte and open a file the user never named, so no such name is
// tested, opened or created.
bool IsUsableName(const std::string& name);

// True when `name` is empty (a standard stream) or names an existing file
// that can be read. Never creates, changes or keeps a file.
bool FileIsPresent(const std::string& name);

// True when `name` is empty (standard output) or names an existing file,
// whether or not it can be read.
bool OutputIsPresent(const std::string& name);

// The input check: true when the input file `name` is present; otherwise
// writes "ERROR -- File not found:  " and the name, and returns false.
bool CheckInputFile(const std::string& name);

// True unless `in`, opened under `name`, is a disk file that begins as a
// list membership file or with a UTF-16 byte-order mark; then writes
// "ERROR -- Not a member list:  " and the name, and returns false. Reads
// the first bytes through `in`'s buffer, consuming nothing; standard input,
// pipes and devices are not examined.
bool CheckMemberList(const std::string& name, TextInput* in);

// What the overwrite question came to.
enum class Consent {
  kGiven,     // no question was needed, or the answer began with y or Y
  kRefused,   // any other answer
  kNoAnswer,  // the question met the end of the input
};

// The output check: when `ask` is set and the output `name` is present,
// says that it exists and asks whether to replace it. When `list_follows`
// (the member list comes next on standard input), a yes also moves past the
// rest of the answer line.
Consent ConfirmOverwrite(const std::string& name, bool ask, bool list_follows);

#endif  // ROSTRIX_APP_FILE_CHECKS_H_
