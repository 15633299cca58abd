/*
 * Table tests for cutting the command line and reading the options: each case gives an input and
 * every expected result, and a failure prints the input that produced it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Each row gives a whole command line, program name included, so the first item of every text is
// dropped. A text that is empty or holds only the program's name gives no arguments.
TEST(CutCommandLine, Table) {
  struct Case {
    const char* text;
    Args arguments;
  } cases[] = {
      {"", {}},
      {"rostrix", {}},
      {"rostrix a b", {"a", "b"}},
      {"  rostrix \t a\tb  ", {"a", "b"}},
      {"\"C:\\my tools\\rostrix.exe\" in.csv", {"in.csv"}},
      {"rostrix \"my list.csv\" out", {"my list.csv", "out"}},
      {"rostrix a\"b c\"d e", {"ab cd", "e"}},
      {"rostrix a \"\" b", {"a", "b"}},  // "" is no argument
      {"rostrix \"\" \"\" a", {"a"}},
      {"rostrix a \"\"\"\" b", {"a", "b"}},
      {"rostrix \"\"\"x\" y", {"x", "y"}},  // "" skipped, then "x"
      {"rostrix a \"b", {"a", "b"}},        // an unclosed stretch
      {"rostrix a \"b c", {"a", "b c"}},
      {"rostrix a \"", {"a"}},                        // a final lone quote
      {"rostrix a\\\"b c\\\" d", {"a\\b c\\", "d"}},  // no escapes
      {"rostrix -O /o x", {"-O", "/o", "x"}},
      {"rostrix a\x01"
       "b\x1f"
       "c",
       {"a", "b", "c"}},
      {"rostrix \xc3\xa9t\xc3\xa9.csv", {"\xc3\xa9t\xc3\xa9.csv"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutCommandLine(c.text), c.arguments) << c.text;
  }
}

// These rows cover order and repetition. A repeated -O, a second --columns=, or --check anywhere
// but first ends the options, and its index becomes first_name. Lowercase /o is no option, and -O
// after --check counts as a list name, which leaves a --columns= after it unread.
TEST(TakeOptions, CheckFirstThenColumnsAndOverwriteInEitherOrderOnce) {
  struct Case {
    Args arguments;
    bool check;
    bool no_overwrite_check;
    // Null means no --columns= at all, so columns_given must be false and columns empty; an empty
    // string means `--columns=` with nothing after it.
    const char* columns;  // null: not given
    std::size_t first_name;
  } cases[] = {
      {{}, false, false, nullptr, 0},
      {{"in", "out"}, false, false, nullptr, 0},
      {{"-O", "in"}, false, true, nullptr, 1},
      {{"-o", "-O", "in"},
       false,
       true,
       nullptr,
       1},  // a repeated option is a name
      {{"/o", "in"}, false, false, nullptr, 0},
      {{"--columns=A,B", "in", "out"}, false, false, "A,B", 1},
      {{"--columns=A", "-O", "in"}, false, true, "A", 2},
      {{"/O", "--columns=1,2", "in"}, false, true, "1,2", 2},
      {{"--columns=", "in"}, false, false, "", 1},
      {{"--columns=A", "--columns=B"}, false, false, "A", 1},
      {{"--columns", "in"}, false, false, nullptr, 0},
      {{"in", "--columns=A"}, false, false, nullptr, 0},
      {{"--check"}, true, false, nullptr, 1},
      {{"--check", "--columns=A", "x.csv"}, true, false, "A", 2},
      {{"--check", "-O", "--columns=A"},
       true,
       false,
       nullptr,
       1},  // -O is a list
      {{"--columns=A", "--check"}, false, false, "A", 1},
      {{"-O", "--check"}, false, true, nullptr, 1},
  };
  for (const Case& c : cases) {
    Options options = TakeOptions(c.arguments);
    // The arguments are printed once per case, so every failing field names its row.
    std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options.check, c.check) << shown;
    EXPECT_EQ(options.no_overwrite_check, c.no_overwrite_check) << shown;
    EXPECT_EQ(options.columns_given, c.columns != nullptr) << shown;
    EXPECT_EQ(options.columns, c.columns ? c.columns : "") << shown;
    EXPECT_EQ(options.first_name, c.first_name) << shown;
  }
}

}  // namespace
