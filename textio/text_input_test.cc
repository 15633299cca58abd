#include "textio/text_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/cut_reads.h"
#include "tests/support/lines.h"
#include "textio/pending_code.h"

namespace {

// All lines of `bytes`, read with reads cut to `read_size` bytes (0: uncut).
Lines ReadAll(const std::string& bytes, std::size_t read_size,
              bool skip_mark = false) {
  int fd = OpenInputCutTo(bytes, read_size);
  TextInput in;
  OpenTextInput(&in, fd);
  if (skip_mark) {
    SkipByteOrderMark(&in);
  }
  Lines lines = ReadAllLines(&in);
  EXPECT_TRUE(InputAtEnd(&in));  // stays at the end
  EXPECT_EQ(ReadInputLine(&in), "");
  if (read_size != 0) {
    EXPECT_GT(CutReadCount(), 0u) << "the reads were not cut";
  }
  CloseCutInput(fd);
  EXPECT_EQ(PendingCode, 0);
  return lines;
}

TEST(ReadInputLine, SameLinesWhateverTheReadSize) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\x1a"
       "abc\n",
       {}},
      {"abc", {{"abc"}}},
      {"abc\n", {{"abc"}}},
      {"abc\r\n", {{"abc"}}},
      {"a\nb\r\nc", {{"a"}, {"b"}, {"c"}}},
      {"\n\r\n\n", {{""}, {""}, {""}}},
      {"ab\rcd\n", {{"abcd", true}}},  // a lone CR is dropped
      {"ab\r", {{"ab", true}}},
      {"ab\n\r", {{"ab"}, {"", true}}},  // LF CR: the CR starts a last line
      {"ab\r\r\ncd\r\r\r\n", {{"ab", true}, {"cd", true}}},
      {"a\rb\rc\rd\n", {{"abcd", true}}},
      {"ab\x1a"
       "cd\nef\n",
       {{"ab"}}},  // 0x1A ends the data
      {"ab\n\x1a\n", {{"ab"}}},
      {"ab\r\x1a", {{"ab", true}}},
      {std::string("a\0b\tc\n", 6), {{std::string("a\0b\tc", 5)}}},
      {"\xef\xbb\xbfx\n", {{"\xef\xbb\xbfx"}}},  // kept unless asked to skip
      {std::string(300, 'x') + "\r\n" + std::string(70, 'y'),
       {{std::string(300, 'x')}, {std::string(70, 'y')}}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 0; size <= c.bytes.size() + 1; ++size) {
      EXPECT_EQ(ReadAll(c.bytes, size), c.lines)
          << "input \"" << c.bytes << "\", reads of " << size;
    }
  }
}

std::string RandomText(std::mt19937* random, std::size_t pieces) {
  const std::string kPieces[] = {"\n",
                                 "\r\n",
                                 "\r",
                                 "\x1a",
                                 "ab",
                                 ",",
                                 "member@example.org,Name,d,y",
                                 "\t",
                                 std::string(1, '\0'),
                                 std::string(70, 'x'),
                                 std::string(300, 'y')};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::size_t pick = (*random)() % (sizeof kPieces / sizeof kPieces[0]);
    // 0x1A ends the data: keep it rare so that most texts run on.
    if (pick == 3 && (*random)() % 8 != 0) {
      pick = 0;
    }
    text += kPieces[pick];
  }
  return text;
}

TEST(ReadInputLine, EqualsTheRulesOnRandomTexts) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::string text = RandomText(&random, random() % 60);
    for (std::size_t read_size : {0, 1, 2, 3, 16, 63, 64, 65, 4096}) {
      ASSERT_EQ(ReadAll(text, read_size), ReferenceLines(text))
          << "round " << round << ", reads of " << read_size;
    }
  }
}

// Lines that end just before, on and just after the end of the 64 KiB
// buffer, with LF, CR LF split across two reads and lone CRs; and lines
// longer than the buffer, which grows to hold them.
TEST(ReadInputLine, LinesAcrossAndBeyondTheBuffer) {
  for (std::size_t offset = kTextInputBufferSize - 70;
       offset <= kTextInputBufferSize + 3; ++offset) {
    for (const char* tail : {"\nab,cd\n", "\r\nab,cd\r\n", "\rab\n", "\r",
                             "\n\r\n", "\x1a\nx\n"}) {
      std::string text(offset, 'm');
      for (std::size_t i = 50; i < offset; i += 51) {
        text[i] = i % 2 ? '\n' : '\r';
      }
      text += tail;
      text += "last,line";
      ASSERT_EQ(ReadAll(text, 0), ReferenceLines(text))
          << "offset " << offset << ", tail " << tail;
    }
  }
  std::string long_line(5 * kTextInputBufferSize + 7, 'q');
  for (std::size_t i = 1000; i < long_line.size(); i += 7777) {
    long_line[i] = '\r';
  }
  std::string text = "first\n" + long_line + "\r\nlast";
  for (std::size_t read_size : {0, 1000, 65535}) {
    ASSERT_EQ(ReadAll(text, read_size), ReferenceLines(text)) << read_size;
  }
}

TEST(SkipByteOrderMark, OnlyAtTheVeryStart) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"\xef\xbb\xbf"
       "a\n",
       {{"a"}}},
      {"\xef\xbb\xbf", {}},
      {"\xef\xbb"
       "a\n",
       {{"\xef\xbb"
         "a"}}},
      {"\xef\n", {{"\xef"}}},
      {"a\n\xef\xbb\xbf"
       "b\n",
       {{"a"},
        {"\xef\xbb\xbf"
         "b"}}},
      {"ab", {{"ab"}}},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 0; size <= c.bytes.size() + 1; ++size) {
      EXPECT_EQ(ReadAll(c.bytes, size, true), c.lines)
          << "input \"" << c.bytes << "\", reads of " << size;
    }
  }
}

// A list that follows typed names on standard input begins after them: the
// mark at its start is skipped there, and a mark inside a line is data.
TEST(SkipByteOrderMark, WhereTheListBeginsAfterTheDialogue) {
  int fd = OpenCutInput(
      "y\n\xef\xbb\xbf"
      "a\nb\xef\xbb\xbf\n",
      {1});
  TextInput in;
  OpenTextInput(&in, fd);
  EXPECT_EQ(ReadTextChar(&in), 'y');
  SkipTextLine(&in);
  SkipByteOrderMark(&in);
  EXPECT_EQ(ReadAllLines(&in), (Lines{{"a"}, {"b\xef\xbb\xbf"}}));
  CloseCutInput(fd);
}

// The first bytes, however the reads come, and none of them taken: the
// lines read afterwards begin at the first byte.
TEST(PeekTextInput, ShowsTheNextBytesWithoutTakingThem) {
  std::string text = std::string(70000, 'p') + "\nq\n";
  for (std::size_t read_size : {0, 1, 5, 4096}) {
    int fd = OpenInputCutTo(text, read_size);
    TextInput in;
    OpenTextInput(&in, fd);
    EXPECT_EQ(PeekTextInput(&in, 41), text.substr(0, 41));
    EXPECT_EQ(PeekTextInput(&in, 3), text.substr(0, 3));
    EXPECT_EQ(PeekTextInput(&in, 69000), text.substr(0, 69000));
    EXPECT_EQ(PeekTextInput(&in, 80000), text);  // the data ends sooner
    EXPECT_EQ(ReadAllLines(&in), ReferenceLines(text));
    EXPECT_EQ(PeekTextInput(&in, 5), "");
    CloseCutInput(fd);
  }
}

// Peeks, reads a line, peeks again: a peek after a line sees the next one,
// whatever the reads, and a peek past the data's end sees what there is.
TEST(PeekTextInput, AfterALineSeesTheNextOne) {
  const std::string bytes = "first line\r\nsecond\n";
  for (std::size_t size = 1; size <= bytes.size() + 1; ++size) {
    int fd = OpenCutInput(bytes, {size});
    TextInput in;
    OpenTextInput(&in, fd);
    EXPECT_EQ(PeekTextInput(&in, 5), "first") << "reads of " << size;
    EXPECT_EQ(PeekTextInput(&in, 3), "fir");
    EXPECT_EQ(ReadInputLine(&in), "first line");
    EXPECT_EQ(PeekTextInput(&in, 100), "second\n") << "reads of " << size;
    EXPECT_EQ(ReadInputLine(&in), "second");
    EXPECT_EQ(PeekTextInput(&in, 5), "");
    EXPECT_TRUE(InputAtEnd(&in));
    CloseCutInput(fd);
  }
  EXPECT_EQ(PendingCode, 0);
}

struct Name {
  std::string text;
  bool too_long;
};

// The names read one after another from `bytes`, one byte a read.
std::vector<Name> ReadNames(const std::string& bytes, std::size_t max_length,
                            int count) {
  int fd = OpenCutInput(bytes, {1});
  TextInput in;
  OpenTextInput(&in, fd);
  std::vector<Name> names;
  for (int i = 0; i < count; ++i) {
    Name name;
    ReadConsoleName(&in, max_length, &name.text, &name.too_long);
    names.push_back(name);
  }
  CloseCutInput(fd);
  return names;
}

bool operator==(const Name& a, const Name& b) {
  return a.text == b.text && a.too_long == b.too_long;
}

std::ostream& operator<<(std::ostream& os, const Name& n) {
  return os << '"' << n.text << '"' << (n.too_long ? " too long" : "");
}

// A line longer than the limit is refused at the character after it: the
// rest of that line is left unread, so the next read begins there.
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
      {"123456\nx\n", {{"12345", true}, {"6", false}}},
      {"12345\r\nx\n", {{"12345", false}, {"x", false}}},
      {"12345\r\r\nx\n", {{"12345", false}, {"x", false}}},
      {"12345\ry\nx\n", {{"12345", true}, {"y", false}}},
      {"12345\r", {{"12345", false}, {"", false}}},
      {"12345\x1a", {{"12345", false}, {"", false}}},
      {std::string("a\0b\n", 4),
       {{std::string("a\0b", 3), false}, {"", false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNames(c.bytes, 5, 2), c.names) << c.bytes;
  }
}

// A source that never ends a line is not read to its end: the refusal
// comes with the first read.
TEST(ReadConsoleName, StopsAtTheCharacterAfterTheLimit) {
  std::string endless(3 * kTextInputBufferSize, 'z');
  int fd = OpenCutInput(endless, {});
  TextInput in;
  OpenTextInput(&in, fd);
  Name name;
  ReadConsoleName(&in, 63, &name.text, &name.too_long);
  EXPECT_EQ(name, (Name{std::string(63, 'z'), true}));
  EXPECT_EQ(in.end, kTextInputBufferSize);
  CloseCutInput(fd);
}

TEST(ReadTextChar, OneByteThenEndOfDataForever) {
  int fd = OpenCutInput(
      "yes\n\x1a"
      "z",
      {});
  TextInput in;
  OpenTextInput(&in, fd);
  EXPECT_EQ(ReadTextChar(&in), 'y');
  SkipTextLine(&in);
  EXPECT_EQ(ReadTextChar(&in), kEndOfData);
  EXPECT_EQ(ReadTextChar(&in), kEndOfData);
  CloseCutInput(fd);
}

TEST(TextInput, ReadFailureIsPendingAndEndsTheData) {
  int fd = OpenCutInput("abc\n", {});
  CloseCutInput(fd);  // reads on a closed descriptor fail
  TextInput in;
  OpenTextInput(&in, fd);
  PendingCode = 0;
  EXPECT_TRUE(InputAtEnd(&in));
  EXPECT_EQ(PendingCode, 6);
  PendingCode = 0;
}

}  // namespace
