#include "app/check.h"

#include "app/file_checks.h"
#include "convert/list_check.h"
#include "platform/platform.h"
#include "textio/console.h"
#include "textio/io_check.h"

namespace {

// Places named in the run-time error report.
constexpr std::uint32_t kPlaceOpen = 0x00403090;
constexpr std::uint32_t kPlaceClose = 0x004030A0;
constexpr std::uint32_t kPlaceInUse = 0x004030B0;
constexpr std::uint32_t kPlaceLastWrite = 0x004030C0;

constexpr int kStatusFindings = 1;
constexpr int kStatusNotFound = 2;
// A list another run (or a standard stream of this one) holds for writing
// could not be read: it outweighs the other two.
constexpr int kStatusInUse = platform::kErrorSharingViolation;

// A list not found outweighs findings.
int StatusAfter(int status, const ListTally& tally) {
  return tally.findings != 0 && status == 0 ? kStatusFindings : status;
}

// A list held for writing elsewhere is reported as a missing one is, and
// the other lists are still checked; any other failure ends the run.
bool ListIsInUse(int code, std::string_view name) {
  if (code != platform::kErrorSharingViolation) {
    RecordFailure(code);
    CheckIo(kPlaceOpen);
    return false;
  }
  ConsoleWriteLine("ERROR -- File in use:  ", name);
  CheckIo(kPlaceInUse);
  return true;
}

// Findings written to a list, or to the file standard input reads, would be
// read back as members.
void KeepFindingsOffLists(const std::vector<std::string>& names) {
  if (names.empty()) {
    KeepConsoleOffFile("");
  }
  for (const std::string& name : names) {
    if (IsUsableName(name)) {
      KeepConsoleOffFile(name);
    }
  }
}

int CheckStandardInput(int status, const ColumnList& columns, bool all) {
  if (ListIsInUse(platform::HoldStandardInputForReading(),
                  kStandardInputName)) {
    return kStatusInUse;
  }
  CheckSettings settings{kStandardInputName, "", all, &columns};
  return StatusAfter(status,
                     CheckList(StandardInput(), settings, StandardOutput()));
}

int CheckNamedList(const std::string& name, TextInput* list, int status,
                   const ColumnList& columns, bool all) {
  if (!CheckInputFile(name)) {
    return status == kStatusInUse ? status : kStatusNotFound;
  }
  std::string shown = platform::NameForConsole(name);
  platform::FileHandle file = platform::kNoFile;
  if (ListIsInUse(platform::OpenForReading(name, &file), shown)) {
    return kStatusInUse;
  }
  OpenTextInput(list, file);
  CheckSettings settings{shown, shown, all, &columns};
  status = StatusAfter(status, CheckList(list, settings, StandardOutput()));
  RecordFailure(platform::CloseFile(file));
  CheckIo(kPlaceClose);
  return status;
}

}  // namespace

void RunCheck(const std::vector<std::string>& names, const ColumnList& columns,
              bool all) {
  KeepFindingsOffLists(names);
  int status = 0;
  if (names.empty()) {
    status = CheckStandardInput(status, columns, all);
  }
  TextInput list;
  for (const std::string& name : names) {
    status = CheckNamedList(name, &list, status, columns, all);
  }
  // The findings are the product: their last write is checked too.
  FlushTextOutput(StandardOutput());
  CheckIo(kPlaceLastWrite);
  FlushOutputAndExit(status);
}
