// The floor that rostrix is measured against: it reads the whole input with
// large reads and writes a given number of bytes to the output file in
// 128-byte write calls (one more for a remainder), and does nothing else.
// Whatever rostrix spends beyond this is its own work.
//
//   rostrix_floor INPUT OUTPUT OUTPUT_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kReadSize = 1 << 20;
constexpr std::size_t kBlock = 128;

char read_buffer[kReadSize];

bool ReadAll(int fd) {
  for (;;) {
    ssize_t n = read(fd, read_buffer, kReadSize);
    if (n == 0) {
      return true;
    }
    if (n < 0) {
      return false;
    }
  }
}

bool WriteBlocks(int fd, unsigned long long total) {
  char block[kBlock];
  std::memset(block, 'x', sizeof block);
  while (total > 0) {
    std::size_t size =
        total < kBlock ? static_cast<std::size_t>(total) : kBlock;
    if (write(fd, block, size) != static_cast<ssize_t>(size)) {
      return false;
    }
    total -= size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: rostrix_floor INPUT OUTPUT OUTPUT_BYTES\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) {
    std::perror("rostrix_floor: open");
    return 1;
  }
  unsigned long long total = std::strtoull(argv[3], nullptr, 10);
  if (!ReadAll(in) || !WriteBlocks(out, total)) {
    std::perror("rostrix_floor");
    return 1;
  }
  if (close(in) != 0 || close(out) != 0) {
    std::perror("rostrix_floor: close");
    return 1;
  }
  return 0;
}
