// The checks between naming the files and opening them: the input file must
// be there, and an existing output file is replaced only with the user's
// consent unless -O turned the question off.
#ifndef ROSTRIX_APP_FILE_CHECKS_H_
#define ROSTRIX_APP_FILE_CHECKS_H_

#include <string>

// True when `name` is empty (a standard stream) or names an existing file
// that can be opened for reading. Never creates, changes or keeps a file.
bool FileIsPresent(const std::string& name);

// When InputFileName is absent: says so and ends the run with status 2.
void CheckInputFile();

// When OverwriteCheck is set and OutputFileName is present: asks, and on
// any answer but Y closes InputFile and ends the run with status 0.
void ConfirmOverwrite();

#endif  // ROSTRIX_APP_FILE_CHECKS_H_
