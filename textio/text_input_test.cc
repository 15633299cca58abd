#include "textio/text_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/test_file_posix.h"
#include "textio/io_check.h"

namespace {

using Lines = std::vector<std::string>;

// All lines of `bytes`, read with reads of `read_size` bytes.
Lines ReadAll(const std::string& bytes, std::size_t read_size,
              bool skip_mark = false) {
  TestFile file(bytes);
  platform::FileHandle handle;
  EXPECT_EQ(platform::OpenForReading(file.name(), &handle), 0);
  TextInput in;
  OpenTextInput(&in, handle, read_size);
  if (skip_mark) {
    SkipByteOrderMark(&in);
  }
  Lines lines;
  std::string line;
  while (!TextAtEnd(&in)) {
    ReadTextLine(&in, &line);
    lines.push_back(line);
  }
  EXPECT_TRUE(TextAtEnd(&in));  // stays at the end
  platform::CloseFile(handle);
  EXPECT_EQ(PendingCode, 0);
  return lines;
}

TEST(ReadTextLine, SameLinesWhateverTheReadSize) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\x1a"
       "abc\n",
       {}},
      {"abc", {"abc"}},
      {"abc\n", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"a\nb\r\nc", {"a", "b", "c"}},
      {"\n\r\n\n", {"", "", ""}},
      {"ab\rcd\n", {"abcd"}},  // a lone CR is dropped
      {"ab\r", {"ab"}},
      {"ab\n\r", {"ab", ""}},  // LF CR: the CR starts a last line
      {"ab\r\r\ncd\n", {"ab", "cd"}},
      {"ab\x1a"
       "cd\nef\n",
       {"ab"}},  // 0x1A ends the data
      {"ab\n\x1a\n", {"ab"}},
      {"ab\r\x1a", {"ab"}},
      {std::string("a\0b\tc\n", 6), {std::string("a\0b\tc", 5)}},
      {"\xef\xbb\xbfx\n", {"\xef\xbb\xbfx"}},  // kept unless asked to skip
      {std::string(300, 'x') + "\r\n" + std::string(70, 'y'),
       {std::string(300, 'x'), std::string(70, 'y')}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
      EXPECT_EQ(ReadAll(c.bytes, size), c.lines)
          << "input \"" << c.bytes << "\", reads of " << size;
    }
  }
}

TEST(SkipByteOrderMark, OnlyAtTheVeryStart) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"\xef\xbb\xbf"
       "a\n",
       {"a"}},
      {"\xef\xbb\xbf", {}},
      {"\xef\xbb"
       "a\n",
       {"\xef\xbb"
        "a"}},
      {"\xef\n", {"\xef"}},
      {"a\n\xef\xbb\xbf"
       "b\n",
       {"a",
        "\xef\xbb\xbf"
        "b"}},
      {"ab", {"ab"}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
      EXPECT_EQ(ReadAll(c.bytes, size, true), c.lines)
          << "input \"" << c.bytes << "\", reads of " << size;
    }
  }
}

// Peeks, reads a line, peeks again: what each peek saw, then the lines.
TEST(PeekTextInput, ShowsTheNextBytesAndConsumesNothing) {
  const std::string bytes = "first line\r\nsecond\n";
  for (std::size_t size = 1; size <= bytes.size() + 1; ++size) {
    TestFile file(bytes);
    platform::FileHandle handle;
    ASSERT_EQ(platform::OpenForReading(file.name(), &handle), 0);
    TextInput in;
    OpenTextInput(&in, handle, size);
    std::string line;
    EXPECT_EQ(PeekTextInput(&in, 5), "first") << "reads of " << size;
    EXPECT_EQ(PeekTextInput(&in, 3), "fir");
    ReadTextLine(&in, &line);
    EXPECT_EQ(line, "first line");
    // Held bytes move to the front of the buffer; the rest is read.
    EXPECT_EQ(PeekTextInput(&in, 100), "second\n") << "reads of " << size;
    ReadTextLine(&in, &line);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(PeekTextInput(&in, 5), "");
    EXPECT_TRUE(TextAtEnd(&in));
    platform::CloseFile(handle);
  }
  EXPECT_EQ(PendingCode, 0);
}

struct Name {
  std::string text;
  bool too_long;
};

// The names read one after another from `bytes` until the data ends.
std::vector<Name> ReadNames(const std::string& bytes, std::size_t max_length,
                            int count) {
  TestFile file(bytes);
  platform::FileHandle handle;
  EXPECT_EQ(platform::OpenForReading(file.name(), &handle), 0);
  TextInput in;
  OpenTextInput(&in, handle, 1);
  std::vector<Name> names;
  for (int i = 0; i < count; ++i) {
    Name name;
    ReadConsoleName(&in, max_length, &name.text, &name.too_long);
    names.push_back(name);
  }
  platform::CloseFile(handle);
  return names;
}

bool operator==(const Name& a, const Name& b) {
  return a.text == b.text && a.too_long == b.too_long;
}

std::ostream& operator<<(std::ostream& os, const Name& n) {
  return os << '"' << n.text << '"' << (n.too_long ? " too long" : "");
}

TEST(ReadConsoleName, TakesALineUpToTheLimit) {
  struct Case {
    std::string bytes;
    std::vector<Name> names;
  } cases[] = {
      {"in\nout\n", {{"in", false}, {"out", false}}},
      {"in\r\nout", {{"in", false}, {"out", false}}},
      {" a b \n\n", {{" a b ", false}, {"", false}}},
      {"a\rb\n", {{"ab", false}, {"", false}}},
      {"", {{"", false}, {"", false}}},
      {"ab\x1a"
       "cd\n",
       {{"ab", false}, {"", false}}},
      {"12345\nx\n", {{"12345", false}, {"x", false}}},
      {"123456\nx\n", {{"12345", true}, {"x", false}}},
      {"12345\r\nx\n", {{"12345", false}, {"x", false}}},
      {"12345\r\r\nx\n", {{"12345", false}, {"x", false}}},
      {"12345\ry\nx\n", {{"12345", true}, {"x", false}}},
      {"12345\x1a", {{"12345", false}, {"", false}}},
      {std::string("a\0b\n", 4),
       {{std::string("a\0b", 3), false}, {"", false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNames(c.bytes, 5, 2), c.names) << c.bytes;
  }
}

TEST(ReadTextChar, OneByteThenEndOfDataForever) {
  TestFile file(
      "yes\n\x1a"
      "z");
  platform::FileHandle handle;
  ASSERT_EQ(platform::OpenForReading(file.name(), &handle), 0);
  TextInput in;
  OpenTextInput(&in, handle);
  EXPECT_EQ(ReadTextChar(&in), 'y');
  SkipTextLine(&in);
  EXPECT_EQ(ReadTextChar(&in), kEndOfData);
  EXPECT_EQ(ReadTextChar(&in), kEndOfData);
  platform::CloseFile(handle);
}

TEST(TextInput, ReadFailureIsPendingAndEndsTheData) {
  TestFile file("abc\n");
  platform::FileHandle handle;
  ASSERT_EQ(platform::OpenForReading(file.name(), &handle), 0);
  platform::CloseFile(handle);  // reads on a closed handle fail
  TextInput in;
  OpenTextInput(&in, handle);
  PendingCode = 0;
  EXPECT_TRUE(TextAtEnd(&in));
  EXPECT_EQ(PendingCode, 6);
  PendingCode = 0;
}

}  // namespace
