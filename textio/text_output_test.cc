/*
 * Tests the buffered output against a real file: the fixture creates the file and opens the output
 * on it as a disk file before each test, and closes the handle after. The tests write, then check
 * what the file holds at each step, which shows when blocks reach the system and what stays
 * buffered.
 */
#include "textio/text_output.h"

#include <gtest/gtest.h>

#include "tests/support/test_file.h"
#include "textio/pending_code.h"

namespace {

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::CreateForWriting(file_.name(), &handle_), 0);
    OpenTextOutput(&out_, handle_, platform::FileKind::kDisk);
  }
  void TearDown() override { platform::CloseFile(handle_); }

  TestFile file_;
  platform::FileHandle handle_;
  TextOutput out_;
};

TEST_F(TextOutputTest, FullBlocksGoOutAndTheRestWaitsForFlush) {
  WriteText(&out_, std::string(100, 'a'));
  WriteLineEnd(&out_);
  EndWriteStatement(&out_);  // a disk file is not flushed at a statement end
  EXPECT_EQ(file_.Contents(), "");
  // The 102 bytes held plus these 26 fill the 128-byte buffer exactly, and a text that reaches the
  // buffer's end sends the block at once.
  WriteText(&out_, std::string(26, 'b'));
  EXPECT_EQ(file_.Contents().size(), 128u);
  WriteText(&out_, std::string(300, 'c'));  // 2 more blocks, 46 wait
  EXPECT_EQ(file_.Contents().size(), 384u);
  FlushTextOutput(&out_);
  EXPECT_EQ(file_.Contents(), std::string(100, 'a') + "\r\n" +
                                  std::string(26, 'b') + std::string(300, 'c'));
  EXPECT_EQ(PendingCode, 0);
}

TEST_F(TextOutputTest, CharacterDeviceFlushesAtTheEndOfAStatement) {
  // Set after SetUp has opened the output, so only the flush at a statement's end changes.
  out_.kind = platform::FileKind::kCharDevice;
  WriteText(&out_, "prompt: ");
  EXPECT_EQ(file_.Contents(), "");
  EndWriteStatement(&out_);
  EXPECT_EQ(file_.Contents(), "prompt: ");
}

TEST_F(TextOutputTest, FailedWriteIsPendingAndTheBufferStartsAgain) {
  TextOutput full;
  platform::FileHandle dev_full;
  ASSERT_EQ(platform::CreateForWriting("/dev/full", &dev_full), 0);
  OpenTextOutput(&full, dev_full, platform::FileKind::kDisk);
  PendingCode = 0;
  WriteText(&full, std::string(130, 'x'));
  EXPECT_EQ(PendingCode, 112);
  // The first 128 bytes go out as a block and fail; the last 2 stay buffered.
  EXPECT_EQ(full.count, 2u);
  PendingCode = 0;
  platform::CloseFile(dev_full);
}

// A stream that cannot be used fails every write statement anew, and none
// of its bytes, not even a full block's worth, ever reaches the system.
TEST_F(TextOutputTest, UnusableStreamRecordsItsCodeOnEveryWrite) {
  out_.unusable_code = 105;
  for (int statement = 0; statement < 3; ++statement) {
    PendingCode = 0;
    WriteText(&out_, std::string(200, 'x'));
    EXPECT_EQ(PendingCode, 105) << statement;
    PendingCode = 0;
    // With the code set, the line end skips the buffer and goes through WriteText, which records
    // it.
    WriteLineEnd(&out_);
    EXPECT_EQ(PendingCode, 105) << statement;
  }
  PendingCode = 0;
  // Nothing was buffered, so the flush makes no write call and records nothing.
  FlushTextOutput(&out_);
  EXPECT_EQ(PendingCode, 0);
  EXPECT_EQ(file_.Contents(), "");
}

}  // namespace
