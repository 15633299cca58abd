// The column list of `rostrix --columns=COLUMNS`: which columns of an export
// give the member, the description, the mode and the two flags. Up to five
// references separated by commas, in that order; a reference is a column's
// name, or its number when it is all digits; `+` joins several columns.
#ifndef ROSTRIX_CONVERT_COLUMN_LIST_H_
#define ROSTRIX_CONVERT_COLUMN_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fields an export fills, in the column list's order.
enum ExportField {
  kMemberColumn,
  kDescriptionColumn,
  kModeColumn,
  kFlagDColumn,
  kFlagNColumn,
};
constexpr int kExportFields = 5;

// One column of a reference: a name (as typed, without its leading and
// trailing blanks), or a number from 1. A name's number is 0 until the
// header gives it. A name may have a second spelling, its UTF-8 bytes where
// the command line spells it otherwise (an accented name on Windows, whose
// command line is in the ANSI code page): a header cell in either spelling
// is the column.
struct ColumnRef {
  std::string name;
  std::string utf8_name;  // empty: the name has no other spelling
  std::uint64_t number = 0;
};

struct ColumnList {
  // The columns joined into each field; none: the field keeps its default.
  std::vector<ColumnRef> field[kExportFields];
  // Some reference is a name, so the export has a header to find.
  bool named = false;
};

// Parses `text` into `list`. False, and `list` unspecified, for an empty
// list, more than five references, an empty member reference, the number 0
// or an empty part of a join. A number too large to hold stands for a
// column no record reaches.
bool ParseColumnList(std::string_view text, ColumnList* list);

// True when `list` was given, that is, names a member column.
bool HasColumns(const ColumnList& list);

// True when the header cell `cell` (already without its leading and
// trailing blanks) is the column `name`: ASCII letters compared without
// case, every other byte exactly.
bool IsColumnName(std::string_view cell, std::string_view name);

// True when the header cell `cell` is the column `ref` names, in either of
// its spellings.
bool IsNamedColumn(std::string_view cell, const ColumnRef& ref);

#endif  // ROSTRIX_CONVERT_COLUMN_LIST_H_
