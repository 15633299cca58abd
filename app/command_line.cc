/*
 * Cuts the command-line text into arguments and reads the options that come before the names.
 * CutCommandLine alternates SkipToItem and TakeItem, each starting where the other stopped. It
 * drops the first item as the program's name and stops at the first item that comes out empty.
 * TakeOptions then scans the resulting vector from its front.
 */
#include "app/command_line.h"

#include <string_view>

#include "platform/platform.h"

namespace {

bool IsSeparator(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  // NUL is no separator, so skipping stops at the end of the text.
  return b >= 1 && b <= 32;
}

// Skips separators and pairs of adjacent double quotes.
const char* SkipToItem(const char* p) {
  for (;;) {
    if (IsSeparator(*p)) {
      p = platform::NextChar(p);
    } else if (p[0] == '"' && p[1] == '"') {
      p += 2;
    } else {
      return p;
    }
  }
}

// Takes one item starting at `p`; returns where it ended.
const char* TakeItem(const char* p, std::string* item) {
  bool quoted = false;
  // Only NUL ends an unclosed quote: `a "b c` gives `b c`.
  while (*p != '\0' && (quoted || !IsSeparator(*p))) {
    const char* next = platform::NextChar(p);
    if (*p == '"') {
      quoted = !quoted;
    } else {
      item->append(p, static_cast<std::size_t>(next - p));
    }
    p = next;
  }
  return p;
}

constexpr std::string_view kColumnsOption = "--columns=";

bool IsOverwriteOption(const std::string& argument) {
  return argument == "-o" || argument == "-O" || argument == "/O";
}

bool IsColumnsOption(const std::string& argument) {
  return argument.compare(0, kColumnsOption.size(), kColumnsOption) == 0;
}

}  // namespace

std::vector<std::string> CutCommandLine(const std::string& text) {
  std::vector<std::string> arguments;
  const char* p = text.c_str();
  bool program_name = true;
  for (;;) {
    std::string item;
    p = TakeItem(SkipToItem(p), &item);
    if (item.empty()) {
      return arguments;
    }
    if (!program_name) {
      arguments.push_back(item);
    }
    program_name = false;
  }
}

Options TakeOptions(const std::vector<std::string>& arguments) {
  Options options;
  std::size_t at = 0;
  if (!arguments.empty() && arguments[0] == "--check") {
    options.check = true;
    at = 1;
  }
  for (; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // A second --columns= fails this test and breaks out of the loop, so it becomes the first
    // name.
    if (!options.columns_given && IsColumnsOption(argument)) {
      options.columns_given = true;
      options.columns = argument.substr(kColumnsOption.size());
    } else if (!options.check && !options.no_overwrite_check &&
               IsOverwriteOption(argument)) {
      options.no_overwrite_check = true;
    } else {
      break;
    }
  }
  options.first_name = at;
  return options;
}
