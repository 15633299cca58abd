// The console name reader, with reads cut to random sizes: each call takes
// the next line (CRs dropped) and leaves the reader at the start of the
// next line; a line longer than `max_length` gives its first `max_length`
// characters and the flag, and ends the test (the program refuses it and
// stops); past the end of the data every name is empty.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "tests/support/cut_reads.h"
#include "tests/support/lines.h"
#include "textio/pending_code.h"
#include "textio/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  std::size_t max_length = fuzz.ConsumeIntegralInRange<std::size_t>(0, 70);
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 100);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();

  Lines lines = ReferenceLines(text);
  lines.resize(lines.size() + 2);  // two more reads at the end: empty
  int fd = OpenCutInput(text, read_sizes);
  TextInput in;
  OpenTextInput(&in, fd);
  std::string name;
  bool too_long = true;
  for (const Line& line : lines) {
    ReadConsoleName(&in, max_length, &name, &too_long);
    FUZZ_CHECK(name == line.text.substr(0, max_length));
    FUZZ_CHECK(too_long == (line.text.size() > max_length));
    if (too_long) {
      break;
    }
  }
  FUZZ_CHECK(too_long || InputAtEnd(&in));
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  return 0;
}
