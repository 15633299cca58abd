/*
 * Parses the --columns text by splitting it on commas into at most five field references, then
 * each reference on '+' into parts. Each part, with the blanks and TABs around it dropped, is a
 * decimal column number or a column name. Header cells are matched against names through
 * IsColumnName.
 */
#include "convert/column_list.h"

#include "textio/ascii.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsNumber(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return !text.empty();
}

// All digits: a column number, held at the largest value when it is larger.
std::uint64_t NumberOf(std::string_view digits) {
  std::uint64_t number = 0;
  for (char c : digits) {
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // The bound is tested before multiplying. With number 1844674407370955161, a next digit of 6
    // would pass UINT64_MAX, so UINT64_MAX is returned; a digit of 5 gives exactly UINT64_MAX.
    if (number > (UINT64_MAX - digit) / 10) {
      return UINT64_MAX;
    }
    number = number * 10 + digit;
  }
  return number;
}

// The parts of one reference, `a+b+c`; false when a part is empty or 0.
bool ParseReference(std::string_view text, std::vector<ColumnRef>* parts,
                    bool* named) {
  for (;;) {
    std::size_t plus = text.find('+');
    std::string_view part = Trimmed(text.substr(0, plus));
    // An empty part, as in "a++b", "+a" or "First+", refuses the whole list.
    if (part.empty()) {
      return false;
    }
    ColumnRef ref;
    if (IsNumber(part)) {
      ref.number = NumberOf(part);
      if (ref.number == 0) {
        return false;
      }
    } else {
      // A part that is not all digits, such as "2a", is a name; it sets named so that a header is
      // searched for.
      ref.name.assign(part.data(), part.size());
      *named = true;
    }
    parts->push_back(ref);
    if (plus == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

bool ParseColumnList(std::string_view text, ColumnList* list) {
  *list = ColumnList();
  if (Trimmed(text).empty()) {
    return false;
  }
  for (int field = 0;; ++field) {
    // The test sits at the top of the loop, so "1,,,,," is refused: its last comma opens a sixth
    // field even though that field is empty.
    if (field == kExportFields) {
      return false;  // a sixth reference
    }
    std::size_t comma = text.find(',');
    std::string_view reference = text.substr(0, comma);
    // An empty reference keeps the field's default; the member has none.
    if (!Trimmed(reference).empty() &&
        !ParseReference(reference, &list->field[field], &list->named)) {
      return false;
    }
    // The member field must have at least one part, so ",Name" and " ,Name" fail here.
    if (field == kMemberColumn && list->field[field].empty()) {
      return false;
    }
    if (comma == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(comma + 1);
  }
}

bool HasColumns(const ColumnList& list) {
  return !list.field[kMemberColumn].empty();
}

bool IsColumnName(std::string_view cell, std::string_view name) {
  return SameAsciiText(cell, name);
}

bool IsNamedColumn(std::string_view cell, const ColumnRef& ref) {
  // The second spelling is tried only when it is set, so an empty cell never matches through an
  // empty utf8_name.
  return IsColumnName(cell, ref.name) ||
         (!ref.utf8_name.empty() && IsColumnName(cell, ref.utf8_name));
}
