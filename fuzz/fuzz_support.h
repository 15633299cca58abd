// Helpers shared by the fuzz targets: a check that stops the fuzzer with a
// message, the line rules written out plainly as a reference, and reads of
// a descriptor cut into pieces of chosen sizes.
#ifndef ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
#define ROSTRIX_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

using Lines = std::vector<std::string>;

// The lines of `text` by the program's line rules, byte by byte: 0x1A ends
// the data, LF ends a line, every CR is dropped, a last line without a line
// end counts, and a line end at the very end adds no empty line.
inline Lines ReferenceLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  Lines lines;
  std::string line;
  bool open = false;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      open = true;
      if (c != '\r') {
        line.push_back(c);
      }
    }
  }
  if (open) {
    lines.push_back(line);
  }
  return lines;
}

// A descriptor whose data is `bytes`, read from its start. Reads of it are
// cut to the next of `read_sizes` in turn (cycling; none: uncut).
int OpenCutInput(const std::string& bytes, std::vector<std::size_t> read_sizes);

// Closes the descriptor from OpenCutInput.
void CloseCutInput(int fd);

#endif  // ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
