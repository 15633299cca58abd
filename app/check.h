// `rostrix --check`: reads member lists with the conversion's own reader and
// cut, writes no file and asks nothing, and prints for each list what the
// conversion would do that its user may not expect, one line per finding,
// then a summary of the list.
#ifndef ROSTRIX_APP_CHECK_H_
#define ROSTRIX_APP_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/column_list.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

// How the check shows standard input, read when no list is named.
constexpr std::string_view kStandardInputName = "(standard input)";

// The figures of one checked list, as its summary line gives them.
struct ListTally {
  std::uint64_t lines = 0;    // lines as the reader cuts them
  std::uint64_t members = 0;  // member lines the conversion would write
  std::uint64_t empty = 0;    // empty lines (of an export: empty records),
                              // which it skips
  std::uint64_t findings = 0;
};

// Checks the list read from `in`, shown as `name`: writes one line per
// finding, "NAME:LINE: KIND: TEXT", then "NAME: L lines, M members,
// E empty lines skipped, F findings", each with CR LF, to `out`. With
// `columns` (HasColumns) the list is an export read by them, each finding
// is at the first line of its record, and the summary says "empty records
// skipped". Every read and write is followed by the I/O check.
ListTally CheckList(TextInput* in, std::string_view name, TextOutput* out,
                    const ColumnList& columns = ColumnList());

// The run of `rostrix --check [--columns=COLUMNS] NAMES`: checks each named
// list in turn, or standard input when there is none, and ends the process
// with status 0 when no list had a finding, 1 when one had, and 2 when a
// list was not found (the others are still checked).
[[noreturn]] void RunCheck(const std::vector<std::string>& names,
                           const ColumnList& columns = ColumnList());

#endif  // ROSTRIX_APP_CHECK_H_
