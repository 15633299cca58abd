// Test helper: a descriptor whose reads come in pieces of chosen sizes, so
// that the line reader meets line ends and long lines split across reads.
// Needs the test program linked with -Wl,--wrap=read (cut_reads_posix.cc
// holds the wrapper); the program's own code is not changed for it.
#ifndef ROSTRIX_TESTS_SUPPORT_CUT_READS_H_
#define ROSTRIX_TESTS_SUPPORT_CUT_READS_H_

#include <cstddef>
#include <string>
#include <vector>

// A descriptor whose data is `bytes`, read from its start. Reads of it are
// cut to the next of `read_sizes` in turn (cycling; none: uncut).
int OpenCutInput(const std::string& bytes, std::vector<std::size_t> read_sizes);

// The same with every read cut to `read_size` bytes (0: uncut).
int OpenInputCutTo(const std::string& bytes, std::size_t read_size);

// How many reads of the descriptor were cut since it was opened.
std::size_t CutReadCount();

// Closes the descriptor from OpenCutInput.
void CloseCutInput(int fd);

#endif  // ROSTRIX_TESTS_SUPPORT_CUT_READS_H_
