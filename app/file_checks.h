// The checks between naming the files and opening them: the input file must
// be there and be a member list, and an existing output file is replaced
// only with the user's consent unless -O turned the question off.
#ifndef ROSTRIX_APP_FILE_CHECKS_H_
#define ROSTRIX_APP_FILE_CHECKS_H_

#include <string>

// True when `name` is empty (a standard stream) or names an existing file
// that can be read. Never creates, changes or keeps a file.
bool FileIsPresent(const std::string& name);

// True when `name` is empty (standard output) or names an existing file,
// whether or not it can be read.
bool OutputIsPresent(const std::string& name);

// When InputFileName is absent: says so and ends the run with status 2.
void CheckInputFile();

// When InputFile is a named disk file that begins as a list membership file
// or with a UTF-16 byte-order mark: says so, closes it and ends the run with
// status 13. Reads its first bytes through InputFile's buffer, consuming
// nothing; standard input, pipes and devices are not examined.
void CheckMemberList();

// When OverwriteCheck is set and OutputFileName is present: asks, and on
// any answer but Y closes InputFile and ends the run, with status 0, or 80
// when the answer meets the end of the input.
void ConfirmOverwrite();

#endif  // ROSTRIX_APP_FILE_CHECKS_H_
