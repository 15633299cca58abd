// ReadTextLineView, the conversion's line reader, against ReadTextLine: the
// same lines for texts full of line ends, lone CRs and 0x1A bytes, whatever
// the size of the reads, including lines that cross the 64 KiB buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/test_file_posix.h"
#include "textio/io_check.h"
#include "textio/text_input.h"

namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(const std::string& bytes, std::size_t read_size, bool view) {
  TestFile file(bytes);
  platform::FileHandle handle;
  EXPECT_EQ(platform::OpenForReading(file.name(), &handle), 0);
  TextInput in;
  OpenTextInput(&in, handle, read_size);
  SkipByteOrderMark(&in);
  Lines lines;
  std::string storage;
  while (!TextAtEnd(&in)) {
    if (view) {
      lines.emplace_back(ReadTextLineView(&in, &storage));
    } else {
      ReadTextLine(&in, &storage);
      lines.push_back(storage);
    }
  }
  platform::CloseFile(handle);
  EXPECT_EQ(PendingCode, 0);
  return lines;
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
                                 " ",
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

TEST(ReadTextLineView, SameLinesAsReadTextLine) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::string text = RandomText(&random, random() % 60);
    if (round % 10 == 0) {
      text = "\xef\xbb\xbf" + text;
    }
    for (std::size_t read_size : {1, 2, 3, 16, 63, 64, 65, 4096, 65536}) {
      ASSERT_EQ(ReadAll(text, read_size, true), ReadAll(text, read_size, false))
          << "round " << round << ", reads of " << read_size;
    }
  }
}

// Lines that end just before, on and just after the end of the 64 KiB
// buffer, with LF, CR LF split across two reads, and lone CRs.
TEST(ReadTextLineView, LinesAcrossTheBufferEnd) {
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
      ASSERT_EQ(ReadAll(text, kTextInputBufferSize, true),
                ReadAll(text, kTextInputBufferSize, false))
          << "offset " << offset << ", tail " << tail;
    }
  }
}

}  // namespace
