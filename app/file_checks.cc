/*
 * Every console write, console read and file test here is followed at once by CheckIo with a place
 * value of its own, one per step. Each check reports on the console and hands its decision back to
 * the caller.
 */
#include "app/file_checks.h"

#include <string_view>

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
constexpr std::uint32_t kPlaceFirstBytes = 0x00401280;
constexpr std::uint32_t kPlaceNotMemberList = 0x00401290;

}  // namespace

bool IsUsableName(const std::string& name) {
  return name.find('\0') == std::string::npos;
}

bool FileIsPresent(const std::string& name) {
  // An empty name stands for a standard stream, which counts as present without any test.
  if (name.empty()) {
    return true;
  }
  bool readable = false;
  // A name holding a NUL is never tested, so readable stays false and the file counts as missing.
  if (IsUsableName(name)) {
    // The outcome of TestForReading goes through RecordFailure first, so the CheckIo that follows
    // sees it.
    RecordFailure(platform::TestForReading(name, &readable));
    CheckIo(kPlacePresenceClose);
  }
  return readable;
}

bool OutputIsPresent(const std::string& name) {
  return name.empty() || (IsUsableName(name) && platform::FileExists(name));
}

bool CheckInputFile(const std::string& name) {
  if (FileIsPresent(name)) {
    return true;
  }
  ConsoleWriteLine("ERROR -- File not found:  ",
                   platform::NameForConsole(name));
  CheckIo(kPlaceNotFound);
  return false;
}

bool CheckMemberList(const std::string& name, TextInput* in) {
  // Inputs the list reader does not examine, such as standard input, pipes and devices, pass
  // unchecked.
  if (!ExaminesListStart(in)) {
    return true;
  }
  std::string_view first_bytes = PeekListStart(in);
  CheckIo(kPlaceFirstBytes);
  if (ListStartOf(first_bytes) == ListStart::kMemberList) {
    return true;
  }
  ConsoleWriteLine("ERROR -- Not a member list:  ",
                   platform::NameForConsole(name));
  CheckIo(kPlaceNotMemberList);
  return false;
}

Consent ConfirmOverwrite(const std::string& name, bool ask, bool list_follows) {
  // Without ask (after -o, -O or /O), or with no such output file, there is nothing to replace, so
  // consent is given without a question.
  if (!ask || !OutputIsPresent(name)) {
    return Consent::kGiven;
  }
  ConsoleWriteLine("ERROR -- File Exists:  ", platform::NameForConsole(name));
  CheckIo(kPlaceExists);
  ConsoleWrite("Overwrite file? (Y/N) ");
  CheckIo(kPlaceQuestion);
  // Only the first character is read: "yes", "y" and "Y" give kGiven, and "n" or any other
  // character gives kRefused.
  char answer = ReadTextChar(StandardInput());
  CheckIo(kPlaceAnswer);
  if (answer == kEndOfData) {
    return Consent::kNoAnswer;
  }
  if (UpperAscii(answer) != 'Y') {
    return Consent::kRefused;
  }
  // A console hands over whole lines: when the member list follows on
  // standard input, the rest of the answer line ("es") is no member.
  if (list_follows) {
    SkipTextLine(StandardInput());
    CheckIo(kPlaceAnswerLine);
  }
  return Consent::kGiven;
}
