// Test helper (POSIX): a temporary file with given bytes, removed afterwards.
#ifndef ROSTRIX_PLATFORM_TEST_FILE_POSIX_H_
#define ROSTRIX_PLATFORM_TEST_FILE_POSIX_H_

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

class TestFile {
 public:
  // mkstemp creates a file with a unique name and opens it; the descriptor is closed at once and
  // the bytes are written through a binary ofstream, so nothing is translated. The default leaves
  // the file empty.
  explicit TestFile(const std::string& bytes = "") {
    char name[] = "/tmp/rostrix-test-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    name_ = name;
    std::ofstream(name_, std::ios::binary) << bytes;
  }
  // The file is removed by name when the object goes; with copying deleted, only one object
  // unlinks it.
  ~TestFile() { unlink(name_.c_str()); }
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;

  const std::string& name() const { return name_; }
  // Reads the whole file back, byte for byte, as it is at the time of the call.
  std::string Contents() const {
    std::ifstream in(name_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string name_;
};

#endif  // ROSTRIX_PLATFORM_TEST_FILE_POSIX_H_
