// Why a list reads wrongly as a whole, told once before its per-line
// findings: a header line and a title before it, cells in double quotes
// holding the separator, a semicolon- or TAB-separated file, addresses in a
// column other than the first, members written as `Name <address>`, lines
// that begin with #. The check notes every line as it goes and asks for the
// causes at the end of the list; the first lines are kept as a sample of
// the list's shape.
#ifndef ROSTRIX_CONVERT_LIST_CAUSES_H_
#define ROSTRIX_CONVERT_LIST_CAUSES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The first lines that give a member, as the shape of the list.
constexpr std::size_t kSampleLines = 100;

struct SampleLine {
  std::uint64_t number;
  std::string text;
};

// Where a shape was first met, and how often.
struct Occurrence {
  std::uint64_t count = 0;
  std::uint64_t line = 0;
  std::string value;  // the first one, shown in the cause
};

struct ListShape {
  char separator = 0;       // 0 until a line holds a comma, semicolon or TAB
  std::uint64_t lines = 0;  // lines noted
  std::vector<SampleLine> sample;
  Occurrence quoted;        // lines with a quoted cell holding the separator
                            // (the value: that cell)
  Occurrence name_address;  // members written as Name <address>
  Occurrence comment;       // lines that begin with #
};

// Notes line `number`, which gives the member `member`.
void NoteListLine(ListShape* shape, std::uint64_t number, std::string_view line,
                  std::string_view member);

struct Cause {
  std::uint64_t line;
  std::string text;
};

struct ListCauses {
  std::vector<Cause> causes;  // in the order in which they are printed
  bool command = false;       // one of them names a --columns command
  // The list is read wrongly throughout (a header, another separator,
  // addresses in another column, quoted cells on most lines): its per-line
  // findings are mostly what the command mends.
  bool throughout = false;
};

// The causes found in the list noted in `shape`. A command that converts it
// names the list as `list` (FILE when empty: standard input, or when the
// name is longer than the conversion takes) and its output after it, with
// the extension .zkt, in the current folder when the name beside the list
// would be too long (OUTPUT when that one too would be).
ListCauses FindListCauses(const ListShape& shape, std::string_view list);

#endif  // ROSTRIX_CONVERT_LIST_CAUSES_H_
