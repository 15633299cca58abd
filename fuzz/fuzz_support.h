// Helpers shared by the fuzz targets: a check that stops the fuzzer with a
// message. The line rules as a reference and reads cut into pieces come
// from tests/support, as the unit tests use them.
#ifndef ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
#define ROSTRIX_FUZZ_FUZZ_SUPPORT_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

#endif  // ROSTRIX_FUZZ_FUZZ_SUPPORT_H_
