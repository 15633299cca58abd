#include "convert/list_causes.h"

#include <algorithm>
#include <cstring>

#include "convert/column_list.h"
#include "convert/export_reader.h"
#include "convert/line_findings.h"
#include "convert/mail_address.h"
#include "platform/platform.h"

namespace {

// A record of the sample: its first line's number, its lines, its cells.
struct Row {
  std::uint64_t number;
  std::string text;
  std::vector<std::string> cells;
};

// The lines of the sample after a record's first, for a quoted cell that
// runs on: each one taken is added to the record's text.
struct SampleRest {
  const std::vector<SampleLine>* sample;
  std::size_t next;
  std::string* text;
};

bool NextSampleLine(void* source, std::string_view* line) {
  auto* rest = static_cast<SampleRest*>(source);
  if (rest->next == rest->sample->size()) {
    return false;
  }
  const std::string& text = (*rest->sample)[rest->next++].text;
  *rest->text += '\n';
  *rest->text += text;
  *line = text;
  return true;
}

// A header names columns: no cell of it holds an @.
bool HoldsAt(const Row& row) {
  return std::any_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) {
                       return cell.find('@') != std::string::npos;
                     });
}
bool AddressIn(const Row& row, std::size_t column) {
  return column < row.cells.size() && IsMailAddress(row.cells[column]);
}

// The column whose cells are most often addresses (the first on a tie);
// false when no cell is one.
bool AddressColumn(const std::vector<Row>& rows, std::size_t* column) {
  std::vector<std::size_t> counts;
  for (const Row& row : rows) {
    counts.resize(std::max(counts.size(), row.cells.size()));
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      counts[i] += IsMailAddress(row.cells[i]);
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    best = counts[i] > counts[best] ? i : best;
  }
  *column = best;
  return best < counts.size() && counts[best] != 0;
}

// A column name as the header-name comparison sees it, and without blanks,
// underscores and hyphens, so that "First_Name" is "firstname".
std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c != ' ' && c != '_' && c != '-') {
      key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
  }
  return key;
}

// Whether `header`'s cell `column` can stand in a --columns list as typed
// on a command line: not empty, not a number (which would be read as a
// column number), none of the list's own characters or a shell's, and no
// other cell of the same name.
bool NameIsUsable(const std::vector<std::string>& header, std::size_t column) {
  const std::string& name = header[column];
  if (name.empty() ||
      name.find_first_not_of("0123456789") == std::string::npos ||
      name.find_first_of(",+\"$`\\!") != std::string::npos) {
    return false;
  }
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i != column && IsColumnName(header[i], name)) {
      return false;
    }
  }
  return true;
}

// The column named `key` (see NameKey), other than `address`.
bool FindName(const std::vector<std::string>& header, std::string_view key,
              std::size_t address, std::size_t* column) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i != address && NameKey(header[i]) == key && NameIsUsable(header, i)) {
      *column = i;
      return true;
    }
  }
  return false;
}

// The description's reference: the column that plainly holds a name, or a
// first and a last name joined; empty when none does.
std::string NameReference(const std::vector<std::string>& header,
                          std::size_t address) {
  std::size_t column;
  for (std::string_view key :
       {"name", "fullname", "displayname", "nickname", "description"}) {
    if (FindName(header, key, address, &column)) {
      return header[column];
    }
  }
  std::size_t last;
  if (FindName(header, "firstname", address, &column) &&
      FindName(header, "lastname", address, &last)) {
    return header[column] + "+" + header[last];
  }
  return std::string();
}

// A file name as a word of the printed command: quoted as the shell needs,
// and one that begins with - led by ./, so that it is never an option.
std::string NameWord(std::string_view name) {
  if (!name.empty() && name.front() == '-') {
    return platform::ShellWord("./" + std::string(name));
  }
  return platform::ShellWord(name);
}

// `name` with the extension .zkt in place of its own.
std::string WithListExtension(std::string_view name) {
  std::size_t base = name.find_last_of("/\\");
  base = base == std::string_view::npos ? 0 : base + 1;
  std::size_t dot = name.rfind('.');
  std::string out(name.substr(
      0, dot != std::string_view::npos && dot > base ? dot : name.size()));
  out += ".zkt";
  return out == name ? out + ".zkt" : out;
}

// The output of the command: the list's name with the extension .zkt, so
// beside the list; when that is too long a file name, the list's own file
// name so in the current folder; when even that is, OUTPUT for the user to
// name.
std::string OutputName(std::string_view list) {
  std::string out = WithListExtension(list);
  if (out.size() > platform::kMaxNameLength) {
    std::size_t base = list.find_last_of("/\\");
    out = WithListExtension(
        list.substr(base == std::string_view::npos ? 0 : base + 1));
  }
  return out.size() <= platform::kMaxNameLength ? out : "OUTPUT";
}

// The command that converts the list. A list given on standard input, or
// by a name too long for the conversion to take, is FILE.
std::string Command(std::string_view columns, std::string_view list) {
  std::string text = "rostrix --columns=";
  text += columns;
  text += ' ';
  if (list.empty() || list.size() > platform::kMaxNameLength) {
    text += "FILE OUTPUT";
  } else {
    text += NameWord(list);
    text += ' ';
    text += NameWord(OutputName(list));
  }
  return text;
}

std::string Plural(std::uint64_t count, std::string_view one,
                   std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Shown(std::string_view value) {
  std::string text;
  AppendShownValue(value, &text);
  return text;
}

std::string_view SeparatorName(char separator) {
  return separator == ';'    ? "semicolons"
         : separator == '\t' ? "TABs"
                             : "commas";
}

// What is built up while the causes are found.
struct Finder {
  const ListShape* shape;
  std::string_view list;
  std::vector<Row> rows;
  ListCauses result;
  std::string command;  // the --columns command, when one reads the list
  bool command_given = false;
};

void AddCause(Finder* finder, std::uint64_t line, std::string text) {
  finder->result.causes.push_back({line, std::move(text)});
}

// The end of a cause the command mends: the command itself the first time.
std::string WhatToDo(Finder* finder) {
  if (finder->command.empty()) {
    return std::string();
  }
  if (finder->command_given) {
    return "; the --columns command above reads it";
  }
  finder->command_given = true;
  finder->result.command = true;
  return ": convert it with: " + finder->command;
}

// A first line that names columns, with the lines before it: true when
// found. The header is the line right before the first that has an address
// where most lines have theirs, among the first ten, with no @ in it and as
// many cells as that line.
bool FindHeader(Finder* finder, std::size_t address) {
  const std::vector<Row>& rows = finder->rows;
  std::size_t first = 0;
  while (first < rows.size() && !AddressIn(rows[first], address)) {
    ++first;
  }
  // The reader looks for the header among as many records.
  if (first == 0 || first > kHeaderSearch || first == rows.size()) {
    return false;
  }
  const Row& header = rows[first - 1];
  if (HoldsAt(header) || header.cells.size() != rows[first].cells.size()) {
    return false;
  }
  std::size_t with_address = 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    with_address += AddressIn(rows[i], address);
  }
  if (with_address * 2 < rows.size() - first) {
    return false;
  }
  const std::vector<std::string>& cells = header.cells;
  std::string columns;
  if (NameIsUsable(cells, address)) {
    std::string name = NameReference(cells, address);
    columns = "\"" + cells[address] + (name.empty() ? "" : "," + name) + "\"";
    finder->command = Command(columns, finder->list);
  }
  if (first >= 2) {
    std::string text = first == 2 ? "line " + std::to_string(rows[0].number)
                                  : "lines " + std::to_string(rows[0].number) +
                                        " to " +
                                        std::to_string(rows[first - 2].number);
    text += " (" + Shown(rows[0].text) +
            (first == 2 ? ") stands before the header: the conversion makes "
                          "it a member"
                        : ") stand before the header: the conversion makes "
                          "each a member");
    if (!finder->command.empty()) {
      text += first == 2 ? "; the --columns command below skips it"
                         : "; the --columns command below skips them";
    }
    AddCause(finder, rows[0].number, std::move(text));
  }
  std::string text = "line " + std::to_string(header.number) +
                     " names columns (" + Shown(header.text) +
                     "): it is a header, not a member, and the addresses "
                     "stand in column " +
                     std::to_string(address + 1) + " (" +
                     Shown(cells[address]) + ")";
  std::string to_do = WhatToDo(finder);
  text += to_do.empty() ? ": delete the line, or name the columns with "
                          "rostrix --columns"
                        : to_do;
  AddCause(finder, header.number, std::move(text));
  return true;
}

// Without a header: the columns by number, the addresses' first.
void NumberCommand(Finder* finder, std::size_t address) {
  std::string columns = std::to_string(address + 1);
  if (address == 0) {
    std::size_t widest = 0;
    for (const Row& row : finder->rows) {
      widest = std::max(widest, row.cells.size());
    }
    for (std::size_t i = 2; i <= std::min<std::size_t>(widest, 5); ++i) {
      columns += "," + std::to_string(i);
    }
  }
  finder->command = Command(columns, finder->list);
}

void FindShapeCauses(Finder* finder) {
  const ListShape& shape = *finder->shape;
  char separator = shape.separator == 0 ? ',' : shape.separator;
  // A record whose quoted cell runs past a line end goes on on the next
  // line of the sample, as the export reader reads it.
  CellCut cut;
  cut.separator = shape.separator;
  const std::vector<SampleLine>& sample = shape.sample;
  for (std::size_t i = 0; i < sample.size();) {
    Row row{sample[i].number, sample[i].text, {}};
    SampleRest rest{&sample, i + 1, &row.text};
    CutNotes notes;
    CutRecord(&cut, sample[i].text, MoreLines{NextSampleLine, &rest}, nullptr,
              &notes);
    for (const CellSpan& span : cut.spans) {
      row.cells.emplace_back(cut.cells, span.at, span.size);
    }
    i = rest.next;
    finder->rows.push_back(std::move(row));
  }
  std::size_t address = 0;
  bool has_column = AddressColumn(finder->rows, &address);
  bool header = has_column && FindHeader(finder, address);
  // Addresses in another column than the first tell an export only when
  // they stand on most lines, and on more than one.
  std::size_t in_column = 0;
  for (const Row& row : finder->rows) {
    in_column += has_column && AddressIn(row, address);
  }
  bool other_column = has_column && address != 0 && in_column >= 2 &&
                      in_column * 2 >= finder->rows.size();
  bool misread = separator != ',' || shape.quoted.count != 0 || other_column;
  finder->result.throughout =
      header || separator != ',' || other_column ||
      (shape.quoted.count != 0 && shape.quoted.count * 2 >= shape.lines);
  if (!header && has_column && misread) {
    NumberCommand(finder, address);
  }
  if (separator != ',') {
    const SampleLine* first = &shape.sample.front();
    for (const SampleLine& line : shape.sample) {
      if (SeparatorOf(line.text) != 0) {
        first = &line;
        break;
      }
    }
    AddCause(finder, first->number,
             std::string("the cells are separated by ") +
                 std::string(SeparatorName(separator)) + " (" +
                 Shown(first->text) +
                 "): the conversion separates fields at commas only" +
                 WhatToDo(finder));
  }
  if (shape.quoted.count != 0) {
    AddCause(finder, shape.quoted.line,
             Plural(shape.quoted.count, "line holds", "lines hold") +
                 " cells in double quotes with " +
                 (separator == ';'    ? "a semicolon"
                  : separator == '\t' ? "a TAB"
                                      : "a comma") +
                 " inside (first " + Shown(shape.quoted.value) +
                 "): the conversion keeps the quotes and splits the cell" +
                 WhatToDo(finder));
  }
  if (!header && other_column) {
    const Row* first = &finder->rows.front();
    for (const Row& row : finder->rows) {
      if (AddressIn(row, address)) {
        first = &row;
        break;
      }
    }
    AddCause(finder, first->number,
             "the addresses stand in column " + std::to_string(address + 1) +
                 ", not the first (" + Shown(first->text) +
                 "): the conversion makes the first column the member" +
                 WhatToDo(finder));
  }
}

// The shape is read from the first lines.
void NoteSampleLine(ListShape* shape, std::uint64_t number,
                    std::string_view line) {
  shape->sample.push_back({number, std::string(line)});
}

void Note(Occurrence* occurrence, std::uint64_t number,
          std::string_view value) {
  if (occurrence->count++ == 0) {
    occurrence->line = number;
    occurrence->value = std::string(value.substr(0, 64));
  }
}

// `Name <address>`: an address in angle brackets at the end, after a name.
bool IsNameAddress(std::string_view member) {
  std::size_t open = member.rfind('<');
  return open != std::string_view::npos && open > 0 &&
         IsMailAddress(member.substr(open + 1, member.size() - open - 2));
}

}  // namespace

void NoteListLine(ListShape* shape, std::uint64_t number, std::string_view line,
                  std::string_view member) {
  ++shape->lines;
  if (shape->separator == 0) {
    shape->separator = SeparatorOf(line);
  }
  if (shape->sample.size() < kSampleLines) {
    NoteSampleLine(shape, number, line);
  }
  if (line.front() == '#') {
    Note(&shape->comment, number, line);
  }
  if (member.size() > 2 && member.back() == '>' && IsNameAddress(member)) {
    Note(&shape->name_address, number, member);
  }
  if (shape->separator != 0 && std::memchr(line.data(), '"', line.size())) {
    // The line alone, as the export reader cuts it, keeping no cell.
    CellCut cut;
    cut.separator = shape->separator;
    cut.note_quoted_separator = true;
    std::vector<std::uint64_t> no_cells;
    CutNotes notes;
    CutRecord(&cut, line, MoreLines(), &no_cells, &notes);
    if (!notes.quoted_separator.empty()) {
      Note(&shape->quoted, number, notes.quoted_separator);
    }
  }
}

ListCauses FindListCauses(const ListShape& shape, std::string_view list) {
  Finder finder{&shape, list, {}, {}, {}, false};
  if (!shape.sample.empty()) {
    FindShapeCauses(&finder);
  }
  if (shape.name_address.count != 0) {
    AddCause(&finder, shape.name_address.line,
             Plural(shape.name_address.count, "member is", "members are") +
                 " written as Name <address> (first " +
                 Shown(shape.name_address.value) +
                 "): write the address alone as the member, and the name as "
                 "the description");
  }
  if (shape.comment.count != 0) {
    AddCause(&finder, shape.comment.line,
             Plural(shape.comment.count, "line begins", "lines begin") +
                 " with # (first " + Shown(shape.comment.value) +
                 "): the conversion makes each a member: delete them");
  }
  return finder.result;
}
