// The line reader gives the same lines whatever the sizes of its reads:
// the lines of a random text, read with reads cut to random sizes, equal
// those of one uncut read and those of the plain reference rules.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "textio/pending_code.h"
#include "textio/text_input.h"

namespace {

Lines ReadLines(const std::string& text, std::vector<std::size_t> read_sizes,
                bool skip_mark) {
  int fd = OpenCutInput(text, std::move(read_sizes));
  TextInput in;
  OpenTextInput(&in, fd);
  if (skip_mark) {
    SkipByteOrderMark(&in);
  }
  Lines lines;
  std::string line;
  while (!TextAtEnd(&in)) {
    ReadTextLine(&in, &line);
    lines.push_back(line);
  }
  FUZZ_CHECK(TextAtEnd(&in));  // and it stays there
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  bool skip_mark = fuzz.ConsumeBool();
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 200);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();

  std::string_view data_part = text;
  if (skip_mark && data_part.substr(0, 3) == "\xEF\xBB\xBF") {
    data_part.remove_prefix(3);
  }
  Lines expected = ReferenceLines(data_part);
  for (const std::string& line : expected) {
    FUZZ_CHECK(line.find_first_of("\r\n\x1a") == std::string::npos);
  }
  FUZZ_CHECK(ReadLines(text, read_sizes, skip_mark) == expected);
  FUZZ_CHECK(ReadLines(text, {}, skip_mark) == expected);
  return 0;
}
