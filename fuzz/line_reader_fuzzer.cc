// The line reader as the conversion runs it (InputAtEnd, ReadInputLine,
// after SkipByteOrderMark) gives the same lines whatever the sizes of its
// reads: the lines of a random text, read with reads cut to random sizes,
// and whether each dropped lone CRs, equal those of the plain rules.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "tests/support/cut_reads.h"
#include "tests/support/lines.h"
#include "textio/pending_code.h"
#include "textio/text_input.h"

namespace {

Lines ReadLines(const std::string& text, std::vector<std::size_t> read_sizes,
                std::size_t peek) {
  int fd = OpenCutInput(text, std::move(read_sizes));
  TextInput in;
  OpenTextInput(&in, fd);
  // A look at the first bytes takes none of them.
  FUZZ_CHECK(PeekTextInput(&in, peek) ==
             std::string_view(text).substr(0, peek));
  SkipByteOrderMark(&in);
  Lines lines = ReadAllLines(&in);
  FUZZ_CHECK(InputAtEnd(&in));  // and it stays there
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  std::size_t peek = fuzz.ConsumeIntegralInRange<std::size_t>(0, 50);
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 200);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();

  std::string_view data_part = text;
  if (data_part.substr(0, 3) == "\xEF\xBB\xBF") {
    data_part.remove_prefix(3);
  }
  Lines expected = ReferenceLines(data_part);
  for (const Line& line : expected) {
    FUZZ_CHECK(line.text.find_first_of("\r\n\x1a") == std::string::npos);
  }
  FUZZ_CHECK(ReadLines(text, read_sizes, peek) == expected);
  FUZZ_CHECK(ReadLines(text, {}, peek) == expected);
  return 0;
}
