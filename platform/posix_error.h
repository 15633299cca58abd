// POSIX only: turns errno values into the system error codes the program
// reports. Shared by the POSIX platform layer and its test.
#ifndef ROSTRIX_PLATFORM_POSIX_ERROR_H_
#define ROSTRIX_PLATFORM_POSIX_ERROR_H_

namespace platform {

enum class IoDirection { kRead, kWrite, kOther };

// The Windows system error code a failure with errno `err` corresponds to.
// ENOENT is 2 here; the caller turns it into 3 when a folder of the path is
// missing.
int PosixError(int err, IoDirection direction);

}  // namespace platform

#endif  // ROSTRIX_PLATFORM_POSIX_ERROR_H_
