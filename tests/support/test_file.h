// Test helper: a temporary file holding given bytes, removed again. Its name
// is unique across processes (created exclusively), so tests may run in
// parallel.
#ifndef ROSTRIX_TESTS_SUPPORT_TEST_FILE_H_
#define ROSTRIX_TESTS_SUPPORT_TEST_FILE_H_

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

class TestFile {
 public:
  explicit TestFile(const std::string& bytes = "") {
    std::random_device random;
    std::FILE* file = nullptr;
    while (file == nullptr) {
      path_ = std::filesystem::temp_directory_path() /
              ("rostrix-test-" + std::to_string(random()));
      file = std::fopen(path_.string().c_str(), "wbx");  // fails if it exists
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~TestFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;

  std::string name() const { return path_.string(); }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

#endif  // ROSTRIX_TESTS_SUPPORT_TEST_FILE_H_
