// The run of `rostrix --check[=all] [--columns=COLUMNS] [LIST ...]`: each named
// list checked in turn (convert/list_check.h), or standard input when none is
// named, and the exit status.
#ifndef ROSTRIX_APP_CHECK_H_
#define ROSTRIX_APP_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "convert/column_list.h"

// How the check shows standard input, read when no list is named.
constexpr std::string_view kStandardInputName = "(standard input)";

// Checks each list of `names` in turn, or standard input when there is
// none, as exports read by `columns` when it has any, printing every
// finding when `all` is set, and ends the process with
// status 0 when no list had a finding, 1 when one had, and 2 when a list
// was not found (the others are still checked), or 32 when a list was in use
// elsewhere (which outweighs the others).
[[noreturn]] void RunCheck(const std::vector<std::string>& names,
                           const ColumnList& columns, bool all);

#endif  // ROSTRIX_APP_CHECK_H_
