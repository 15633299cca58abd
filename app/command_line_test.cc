#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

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

}  // namespace
