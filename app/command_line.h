// Cutting the command line into arguments, and the options before the
// names. Items are separated by blanks and other characters from 1 to 32
// outside double quotes; quotes group and vanish; a backslash is an ordinary
// character; a pair of adjacent quotes where an item may begin is skipped,
// so "" is never an argument.
#ifndef ROSTRIX_APP_COMMAND_LINE_H_
#define ROSTRIX_APP_COMMAND_LINE_H_

#include <string>
#include <vector>

// The arguments in `text` (the program's name first, which is no argument),
// up to the first item that comes out empty.
std::vector<std::string> CutCommandLine(const std::string& text);

// What the options before the names say: `--check` first when given, then
// `--columns=COLUMNS` and (not with --check) -o, -O or /O, in either order,
// each at most once. The first argument that is none of these, a repeated
// one included, is the first name.
struct Options {
  bool check = false;
  bool no_overwrite_check = false;  // -o, -O or /O
  bool columns_given = false;
  std::string columns;         // the text after "--columns="
  std::size_t first_name = 0;  // the index of the first name
};

Options TakeOptions(const std::vector<std::string>& arguments);

#endif  // ROSTRIX_APP_COMMAND_LINE_H_
