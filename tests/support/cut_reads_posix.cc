// Reads cut into pieces, for test programs linked with -Wl,--wrap=read:
// every read of the program's code goes through __wrap_read below, which
// passes it on whole except on the descriptor under test.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/cut_reads.h"

// With --wrap=read the linker binds this name to the system's read, so the wrapper can pass each
// call on.
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);

namespace {

// The one descriptor whose reads are cut; -1 when none is open, and opening another replaces it.
int cut_fd = -1;
std::vector<std::size_t> sizes;
// Advanced on every read of the descriptor, cut or not. With sizes {3, 5}, reads asking 10, 4, 10
// get 3, 4, 3, and cut_reads becomes 2.
std::size_t next_size = 0;
std::size_t cut_reads = 0;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
  if (fd == cut_fd && !sizes.empty()) {
    std::size_t size = sizes[next_size++ % sizes.size()];
    if (count > size) {
      count = size;
      ++cut_reads;
    }
  }
  return __real_read(fd, buffer, count);
}

int OpenCutInput(const std::string& bytes,
                 std::vector<std::size_t> read_sizes) {
  int fd = memfd_create("cut-input", MFD_CLOEXEC);
  if (fd < 0) {
    Fail("memfd_create");
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      Fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // The writes leave the offset at the end; reads must start from the first byte.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    Fail("lseek");
  }
  cut_fd = fd;
  sizes = std::move(read_sizes);
  next_size = 0;
  cut_reads = 0;
  return fd;
}

int OpenInputCutTo(const std::string& bytes, std::size_t read_size) {
  return OpenCutInput(bytes, read_size == 0
                                 ? std::vector<std::size_t>()
                                 : std::vector<std::size_t>{read_size});
}

std::size_t CutReadCount() { return cut_reads; }

void CloseCutInput(int fd) {
  // Cleared before closing, so a later descriptor given the same number is read uncut.
  cut_fd = -1;
  close(fd);
}
