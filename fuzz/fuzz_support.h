// Helpers shared by the fuzz targets: a check that stops the fuzzer with a
// message, an output that goes nowhere, and what an output got. The line rules
// as a reference and reads cut into pieces come from tests/support, as the unit
// tests use them.
#ifndef ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
#define ROSTRIX_FUZZ_FUZZ_SUPPORT_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tests/support/test_file.h"
#include "textio/text_output.h"

#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

// An output to /dev/null, opened at the first call, for what a conversion
// or a check writes.
inline TextOutput* NullOutput() {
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

// What `write` writes into a fresh file, read back.
template <typename Write>
std::string Written(Write write) {
  TestFile file;
  platform::FileHandle handle;
  FUZZ_CHECK(platform::CreateForWriting(file.name(), &handle) == 0);
  TextOutput out;
  OpenTextOutput(&out, handle, platform::FileKind::kDisk);
  write(&out);
  FlushTextOutput(&out);
  platform::CloseFile(handle);
  return file.Contents();
}

#endif  // ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
