// The check of a list as `rostrix --check` runs it, on any bytes read with
// reads cut to random sizes: it never crashes, counts the lines the reader
// cuts, and counts exactly the member lines that ConvertRecords writes for
// the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "app/check.h"
#include "convert/list_writer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/cut_reads.h"
#include "tests/support/lines.h"
#include "textio/io_check.h"

namespace {

// Where both the check and the conversion write: nowhere.
TextOutput* NullOutput() {
  static TextOutput out;
  static bool open = false;
  if (!open) {
    platform::FileHandle handle;
    FUZZ_CHECK(platform::CreateForWriting("/dev/null", &handle) == 0);
    OpenTextOutput(&out, handle, platform::FileKind::kDisk);
    open = true;
  }
  return &out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 300);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();

  int fd = OpenCutInput(text, read_sizes);
  TextInput in;
  OpenTextInput(&in, fd);
  ListTally tally = CheckList(&in, "fuzz", NullOutput());
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  FUZZ_CHECK(tally.members + tally.empty == tally.lines);

  fd = OpenCutInput(text, {});
  OpenTextInput(&in, fd);
  ConvertRecords(&in, NullOutput(), "fuzz");
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);

  std::string_view start = text;
  std::string_view after_mark = start;
  if (start.substr(0, 3) == "\xEF\xBB\xBF") {
    after_mark.remove_prefix(3);
  }
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF" ||
      after_mark.substr(0, kListHeaderStart.size()) == kListHeaderStart) {
    // A UTF-16 list or a list membership file (after a UTF-8 mark too) is
    // not examined further.
    FUZZ_CHECK(tally.lines == 0 && tally.findings == 1);
    return 0;
  }
  start = after_mark;
  FUZZ_CHECK(tally.lines == ReferenceLines(start).size());
  FUZZ_CHECK(tally.members == static_cast<std::uint64_t>(RecordCount));
  return 0;
}
