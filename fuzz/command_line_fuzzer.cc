// The command-line cutter on any text: no argument is empty, none holds a
// double quote (every quote opens or closes a stretch and is dropped), and
// the arguments are cut from the text in order, never longer than it. And
// for any argv without quotes, the command line that the platform layer
// builds is cut back into the same arguments, empty ones skipped.
#include <fuzzer/FuzzedDataProvider.h>

#include "app/command_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

namespace {

void CheckCut(const std::string& text) {
  std::vector<std::string> arguments = CutCommandLine(text);
  std::string_view rest(text.c_str());  // the cutter stops at a NUL
  for (const std::string& argument : arguments) {
    FUZZ_CHECK(!argument.empty());
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    FUZZ_CHECK(argument.size() <= rest.size());
    // Each argument's characters follow each other in the text.
    for (char c : argument) {
      std::size_t at = rest.find(c);
      FUZZ_CHECK(at != std::string_view::npos);
      rest.remove_prefix(at + 1);
    }
  }
}

void CheckRoundTrip(FuzzedDataProvider* fuzz) {
  std::vector<std::string> elements = {"rostrix"};
  std::vector<std::string> expected;
  while (fuzz->remaining_bytes() > 0 && elements.size() < 8) {
    std::string element = fuzz->ConsumeRandomLengthString(40);
    element.erase(std::remove(element.begin(), element.end(), '"'),
                  element.end());
    element = element.substr(0, element.find('\0'));
    elements.push_back(element);
    if (!element.empty()) {
      expected.push_back(element);
    }
  }
  std::vector<char*> argv;
  for (std::string& element : elements) {
    argv.push_back(element.data());
  }
  platform::StartProcess(static_cast<int>(argv.size()), argv.data());
  FUZZ_CHECK(CutCommandLine(platform::CommandLineText()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  CheckCut(std::string(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider fuzz(data, size);
  CheckRoundTrip(&fuzz);
  return 0;
}
