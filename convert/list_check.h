// The check of one member list (`rostrix --check`): the list read by the
// conversion's own loop and cut, nothing written but a report. The causes
// that make the whole list read wrongly come first, then the findings of
// each line in line order (at most a few of each kind unless every one is
// asked for), then a line per kind with how many more there were, then a
// summary.
#ifndef ROSTRIX_CONVERT_LIST_CHECK_H_
#define ROSTRIX_CONVERT_LIST_CHECK_H_

#include <cstdint>
#include <string_view>

#include "convert/column_list.h"
#include "convert/line_findings.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

// How many findings of one kind are printed for a list; fewer when a cause
// shows that the list is read wrongly throughout, since its per-line
// findings are then mostly what the command the cause names mends.
constexpr std::uint64_t kShownPerKind = 10;
constexpr std::uint64_t kShownPerKindWithCommand = 3;

// The figures of one checked list, as its summary line gives them.
struct ListTally {
  std::uint64_t lines = 0;    // lines as the reader cuts them
  std::uint64_t members = 0;  // member lines the conversion would write
  std::uint64_t empty = 0;    // empty lines, which it skips
  std::uint64_t findings = 0;
  std::uint64_t of_kind[kFindingKinds] = {};
};

struct CheckSettings {
  std::string_view name;  // the list as the report shows it
  std::string_view file;  // the list as a command names it; empty: standard
                          // input
  bool all = false;       // every finding printed
  // The columns of --columns: the list is an export read by them. Null, or
  // none (HasColumns), for a member list.
  const ColumnList* columns = nullptr;
};

// Checks the list read from `in` and writes to `out`: the findings, one
// "NAME:LINE: KIND: TEXT" each, then "NAME: L lines, M members, E empty
// lines skipped, F findings (N KIND, ...)", each with CR LF. An export is
// read by its columns, each finding at the first line of its record, and
// its summary says "empty records skipped"; its shape is what the columns
// say, so it has no causes. Every read and write is followed by the I/O
// check.
ListTally CheckList(TextInput* in, const CheckSettings& settings,
                    TextOutput* out);

#endif  // ROSTRIX_CONVERT_LIST_CHECK_H_
