/*
 * Checks that PosixError turns each errno value, read as part of a read, a write or neither, into
 * the Windows code the program reports. EIO and EPIPE give a different code for a read than for a
 * write.
 */
#include "platform/posix_error.h"

#include <errno.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PosixError, MapsToWindowsCodes) {
  // One expectation: an errno value, the direction of the failed call and the code PosixError must
  // return for that pair.
  struct Case {
    int err;
    IoDirection direction;
    int code;
  } cases[] = {
      {ENOENT, IoDirection::kOther, 2},
      {ENOTDIR, IoDirection::kOther, 3},
      {EACCES, IoDirection::kOther, 5},
      {EPERM, IoDirection::kOther, 5},
      {EISDIR, IoDirection::kOther, 5},
      {EBADF, IoDirection::kRead, 6},
      {ENOMEM, IoDirection::kOther, 8},
      {EROFS, IoDirection::kOther, 19},
      {EIO, IoDirection::kRead, 30},
      {EIO, IoDirection::kWrite, 29},
      {ENOSPC, IoDirection::kWrite, 112},
      {EDQUOT, IoDirection::kWrite, 112},
      {EPIPE, IoDirection::kWrite, 232},
      {EPIPE, IoDirection::kRead, 109},
      {ENAMETOOLONG, IoDirection::kOther, 206},
      {EMFILE, IoDirection::kOther, 4},
      {ENFILE, IoDirection::kOther, 4},
      {EFBIG, IoDirection::kWrite, 223},
      {EINVAL, IoDirection::kOther, 87},
      {ELOOP, IoDirection::kOther, 31},
  };
  // EXPECT_EQ lets the loop go on past a mismatch, so every failing case is reported, each tagged
  // with its errno.
  for (const Case& c : cases) {
    EXPECT_EQ(PosixError(c.err, c.direction), c.code) << "errno " << c.err;
  }
}

}  // namespace
}  // namespace platform
