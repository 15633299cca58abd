#include "app/file_checks.h"

#include "app/driver.h"
#include "convert/list_writer.h"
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
constexpr std::uint32_t kPlaceFirstBytes = 0x00401280;
constexpr std::uint32_t kPlaceNotMemberList = 0x00401290;
constexpr std::uint32_t kPlaceNotMemberListClose = 0x004012A0;

// A missing input is a failure a script must see: the code for a file that
// is not found.
constexpr int kInputAbsentStatus = platform::kErrorFileNotFound;
// A question that met the end of the input was not answered: a script that
// forgot -O must see that nothing was converted.
constexpr int kNoAnswerStatus = platform::kErrorFileExists;
constexpr int kNotMemberListStatus = platform::kErrorInvalidData;

// Beginnings of files that can never be a member list: a list membership
// file (the output of an earlier run) and UTF-16 text.
bool IsNoMemberList(std::string_view first_bytes) {
  auto begins = [first_bytes](std::string_view start) {
    return first_bytes.substr(0, start.size()) == start;
  };
  return begins(kListHeaderStart) || begins("\xFF\xFE") || begins("\xFE\xFF");
}

// Closes InputFile and ends the run with `status`.
[[noreturn]] void StopRun(std::uint32_t close_place, int status) {
  CloseInputFile();
  CheckIo(close_place);
  EndProcess(status);
}

}  // namespace

bool FileIsPresent(const std::string& name) {
  if (name.empty()) {
    return true;
  }
  bool readable;
  RecordFailure(platform::TestForReading(name, &readable));
  CheckIo(kPlacePresenceClose);
  return readable;
}

bool OutputIsPresent(const std::string& name) {
  return name.empty() || platform::FileExists(name);
}

void CheckInputFile() {
  if (FileIsPresent(InputFileName)) {
    return;
  }
  ConsoleWriteLine("ERROR -- File not found:  ", InputFileName);
  CheckIo(kPlaceNotFound);
  EndProcess(kInputAbsentStatus);
}

void CheckMemberList() {
  // Standard input, a pipe or a device could keep the dialogue waiting.
  if (IsStandardIn(InputFile) ||
      platform::QueryFileKind(InputFile->handle) != platform::FileKind::kDisk) {
    return;
  }
  std::string_view first_bytes =
      PeekTextInput(InputFile, kListHeaderStart.size());
  CheckIo(kPlaceFirstBytes);
  if (!IsNoMemberList(first_bytes)) {
    return;
  }
  ConsoleWriteLine("ERROR -- Not a member list:  ", InputFileName);
  CheckIo(kPlaceNotMemberList);
  StopRun(kPlaceNotMemberListClose, kNotMemberListStatus);
}

void ConfirmOverwrite() {
  if (!OverwriteCheck || !OutputIsPresent(OutputFileName)) {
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
  StopRun(kPlaceRefusalClose, answer == kEndOfData ? kNoAnswerStatus : 0);
}
