#include "app/file_checks.h"

#include "app/driver.h"
#include "platform/platform.h"
#include "textio/ascii.h"
#include "textio/console.h"
#include "textio/io_check.h"

namespace {

constexpr std::uint32_t kPlacePresenceClose = 0x00401210;
constexpr std::uint32_t kPlaceNotFound = 0x00401220;
constexpr std::uint32_t kPlaceExists = 0x00401230;
constexpr std::uint32_t kPlaceQuestion = 0x00401240;
constexpr std::uint32_t kPlaceAnswer = 0x00401250;
constexpr std::uint32_t kPlaceAnswerLine = 0x00401260;
constexpr std::uint32_t kPlaceRefusalClose = 0x00401270;

// A missing input is a failure a script must see: the code for a file that
// is not found.
constexpr int kInputAbsentStatus = platform::kErrorFileNotFound;

}  // namespace

bool FileIsPresent(const std::string& name) {
  if (name.empty()) {
    return true;
  }
  platform::FileHandle file;
  if (platform::OpenForPresenceTest(name, &file) != 0) {
    return false;  // absent, whatever the reason; nothing is pending
  }
  RecordFailure(platform::CloseFile(file));
  CheckIo(kPlacePresenceClose);
  return true;
}

void CheckInputFile() {
  if (FileIsPresent(InputFileName)) {
    return;
  }
  ConsoleWriteLine("ERROR -- File not found:  ", InputFileName);
  CheckIo(kPlaceNotFound);
  EndProcess(kInputAbsentStatus);
}

void ConfirmOverwrite() {
  if (!OverwriteCheck || !FileIsPresent(OutputFileName)) {
    return;
  }
  ConsoleWriteLine("ERROR -- File Exists:  ", OutputFileName);
  CheckIo(kPlaceExists);
  ConsoleWrite("Overwrite file? (Y/N) ");
  CheckIo(kPlaceQuestion);
  char answer = ReadTextChar(StandardIn());
  CheckIo(kPlaceAnswer);
  if (UpperAscii(answer) == 'Y') {
    // A console hands over whole lines: when the member list follows on
    // standard input, the rest of the answer line ("es") is no member.
    if (IsStandardIn(InputFile)) {
      SkipTextLine(StandardIn());
      CheckIo(kPlaceAnswerLine);
    }
    return;
  }
  CloseInputFile();
  CheckIo(kPlaceRefusalClose);
  EndProcess(0);
}
