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

constexpr int kStatusFindings = 1;
constexpr int kStatusNotFound = 2;

// A list not found outweighs findings.
int StatusAfter(int status, const ListTally& tally) {
  return tally.findings != 0 && status == 0 ? kStatusFindings : status;
}

}  // namespace

void RunCheck(const std::vector<std::string>& names, const ColumnList& columns,
              bool all) {
  int status = 0;
  if (names.empty()) {
    CheckSettings settings{kStandardInputName, "", all, &columns};
    status = StatusAfter(
        status, CheckList(StandardInput(), settings, StandardOutput()));
  }
  TextInput list;
  for (const std::string& name : names) {
    if (!CheckInputFile(name)) {
      status = kStatusNotFound;
      continue;
    }
    platform::FileHandle file;
    RecordFailure(platform::OpenForReading(name, &file));
    CheckIo(kPlaceOpen);
    OpenTextInput(&list, file);
    std::string shown = platform::NameForConsole(name);
    CheckSettings settings{shown, shown, all, &columns};
    status = StatusAfter(status, CheckList(&list, settings, StandardOutput()));
    RecordFailure(platform::CloseFile(file));
    CheckIo(kPlaceClose);
  }
  FlushOutputAndExit(status);
}
