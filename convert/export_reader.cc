#include "convert/export_reader.h"

#include <algorithm>
#include <cstring>

#include "textio/list_lines.h"

namespace {

constexpr char kQuote = '"';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What a cell loses at either end: blanks, TABs and line ends (which a
// quoted cell holds as '\n').
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool HasText(const char* from, const char* to) {
  for (; from < to; ++from) {
    if (!IsBlank(*from)) {
      return true;
    }
  }
  return false;
}

// The next line of the data; false at its end. Until a line has shown the
// separator, each line is asked for it.
bool NextLine(ExportReader* reader, std::string_view* line) {
  if (!NextListLine(reader->in, line)) {
    return false;
  }
  ++reader->lines;
  if (reader->cut.separator == '\0') {
    reader->cut.separator = SeparatorOf(*line);
  }
  return true;
}

// One record being cut: the rest of the current line, and what has been
// met so far.
// A cell kept in part: where it begins in the cut's cells, and what has
// been counted of it. Blanks are only counted once a later byte shows they
// lie inside the cell rather than at its end.
struct PartCell {
  std::size_t at = 0;
  std::size_t limit = 0;    // 0: the cell is kept whole
  bool begun = false;       // a byte other than a blank has been met
  std::size_t whole = 0;    // up to its last byte other than a blank so far
  std::size_t pending = 0;  // blanks since then
  unsigned char pending_made = 0;
  unsigned char made = 0;  // MadeBlank bits of what `whole` counts
};

struct RecordRead {
  CellCut* cut;
  MoreLines more;
  CutNotes* notes;
  const char* p;  // the rest of the line: [p, end)
  const char* end;
  PartCell part;  // the cell being read
};

char SeparatorIn(const CellCut& cut) {
  return cut.separator != '\0' ? cut.separator : ',';
}

// The text [from, to) of the cell being read: kept behind the cut's cells,
// or only looked at for more than blanks.
// The MadeBlank bits of the line ends and TABs in [from, to).
unsigned char MadeIn(const char* from, const char* to) {
  auto size = static_cast<std::size_t>(to - from);
  return static_cast<unsigned char>(
      (std::memchr(from, '\n', size) != nullptr ? kLineEndMadeBlank : 0) |
      (std::memchr(from, '\t', size) != nullptr ? kTabMadeBlank : 0));
}

// [from, to) of a cell kept in part: its first `limit` bytes after the
// leading blanks are kept as they stand (EndPart looks through them for
// line ends and TABs), all of it is counted. Kept out of line, so that Take,
// which every cell of every record goes through, stays small enough to be
// inlined.
[[gnu::noinline]] void TakePart(RecordRead* read, const char* from,
                                const char* to) {
  PartCell& part = read->part;
  if (!part.begun) {
    while (from < to && IsSpace(*from)) {
      ++from;
    }
    if (from == to) {
      return;
    }
    part.begun = true;
  }
  std::string& cells = read->cut->cells;
  std::size_t kept = cells.size() - part.at;
  const char* dropped = from;  // [dropped, to) is only counted
  if (kept < part.limit) {
    dropped += std::min(part.limit - kept, static_cast<std::size_t>(to - from));
    cells.append(from, static_cast<std::size_t>(dropped - from));
  }
  const char* last = to;  // after the last byte other than a blank
  while (last > from && IsSpace(last[-1])) {
    --last;
  }
  if (last == from) {
    part.pending += static_cast<std::size_t>(to - from);
    if (dropped < to) {
      part.pending_made |= MadeIn(dropped, to);
    }
    return;
  }
  part.whole += part.pending + static_cast<std::size_t>(last - from);
  part.made |= part.pending_made;
  if (dropped < last) {
    part.made |= MadeIn(dropped, last);
  }
  part.pending = static_cast<std::size_t>(to - last);
  part.pending_made = dropped < to ? MadeIn(std::max(dropped, last), to) : 0;
}

// Every cell of every record goes through here, often more than once:
// inlined, it costs a test or two where a call would cost more than the
// cell's own work.
[[gnu::always_inline]] inline void Take(RecordRead* read, bool keep,
                                        const char* from, const char* to) {
  if (keep && read->part.limit == 0) {
    read->cut->cells.append(from, static_cast<std::size_t>(to - from));
  } else if (keep && from != to) {
    TakePart(read, from, to);
  } else if (!read->notes->any) {
    read->notes->any = HasText(from, to);
  }
}

// A quoted cell goes on past the line end: the next line is its rest.
// False when the lines end first, which ends the cell.
bool ContinueQuotedCell(RecordRead* read, bool keep) {
  std::string_view line;
  if (read->more.next == nullptr ||
      !read->more.next(read->more.source, &line)) {
    read->notes->quote_open = true;
    return false;
  }
  if (keep) {
    static const char kLineEnd = '\n';
    Take(read, true, &kLineEnd, &kLineEnd + 1);
  }
  read->p = line.data();
  read->end = line.data() + line.size();
  return true;
}

// The first quoted cell that holds the separator: [from, to) of its line.
void NoteQuotedSeparator(RecordRead* read, const char* from, const char* to) {
  if (read->notes->quoted_separator.empty()) {
    read->notes->quoted_separator =
        std::string_view(from, static_cast<std::size_t>(to - from));
  }
}

// The quoted part of a cell, from after its opening quote to after its
// closing one (or the end of the lines); "" stands for one quote.
void ReadQuoted(RecordRead* read, bool keep) {
  // The opening quote, while the cell is on the line it began on.
  const char* open = read->p - 1;
  bool holds_separator = false;
  for (;;) {
    const char* p = read->p;
    const auto* quote = static_cast<const char*>(
        std::memchr(p, kQuote, static_cast<std::size_t>(read->end - p)));
    const char* stop = quote != nullptr ? quote : read->end;
    if (read->cut->note_quoted_separator && open != nullptr &&
        !holds_separator) {
      holds_separator =
          std::memchr(p, SeparatorIn(*read->cut),
                      static_cast<std::size_t>(stop - p)) != nullptr;
    }
    Take(read, keep, p, stop);
    if (quote == nullptr) {
      if (holds_separator) {
        NoteQuotedSeparator(read, open, read->end);
      }
      if (!ContinueQuotedCell(read, keep)) {
        read->p = read->end;
        return;
      }
      open = nullptr;
      holds_separator = false;
      continue;
    }
    if (quote + 1 < read->end && quote[1] == kQuote) {
      Take(read, keep, quote, quote + 1);
      read->p = quote + 2;
      continue;
    }
    read->p = quote + 1;
    if (holds_separator) {
      NoteQuotedSeparator(read, open, read->p);
    }
    return;
  }
}

// Reads one cell; true when a separator follows it, so that the record has
// another cell. A cell whose first character after any blanks is a quote is
// quoted; what follows the closing quote, up to the separator, is kept as
// it stands, and so is a quote in any other place.
bool ReadCell(RecordRead* read, bool keep) {
  char separator = read->cut->separator;
  const char* p = read->p;
  while (p < read->end && *p != separator && IsBlank(*p)) {
    ++p;
  }
  read->p = p;
  if (p < read->end && *p == kQuote) {
    ++read->p;
    ReadQuoted(read, keep);
  }
  // A line seen inside the quotes may have shown the separator.
  separator = SeparatorIn(*read->cut);
  p = read->p;
  const char* stop = p;
  // After a closing quote the separator usually comes at once.
  if (p == read->end || *p != separator) {
    stop = static_cast<const char*>(
        std::memchr(p, separator, static_cast<std::size_t>(read->end - p)));
  }
  Take(read, keep, p, stop != nullptr ? stop : read->end);
  read->p = stop != nullptr ? stop + 1 : read->end;
  return stop != nullptr;
}

// Ends the kept cell that begins at `at` in `cells`: blanks, TABs and line
// ends at either end go, each one inside becomes one blank.
CellSpan EndCell(std::string* cells, std::size_t at) {
  std::size_t end = cells->size();
  const char* text = cells->data();
  while (at < end && IsSpace(text[at])) {
    ++at;
  }
  while (end > at && IsSpace(text[end - 1])) {
    --end;
  }
  cells->resize(end);
  CellSpan span{at, end - at, 0, end - at};
  char* cell = &(*cells)[0] + at;
  for (char made : {'\n', '\t'}) {
    char* found = static_cast<char*>(std::memchr(cell, made, span.size));
    for (; found != nullptr;
         found = static_cast<char*>(
             std::memchr(found, made,
                         span.size - static_cast<std::size_t>(found - cell)))) {
      span.made_blank |= made == '\n' ? kLineEndMadeBlank : kTabMadeBlank;
      *found = ' ';
    }
  }
  return span;
}

// Ends a cell kept in part: what is kept of it beyond its whole length (its
// trailing blanks) goes, and each line end and TAB in what is left becomes
// one blank.
CellSpan EndPart(std::string* cells, const PartCell& part) {
  std::size_t size = std::min(cells->size() - part.at, part.whole);
  cells->resize(part.at + size);
  char* cell = &(*cells)[0] + part.at;
  unsigned made = part.made;
  for (std::size_t i = 0; i < size; ++i) {
    if (cell[i] == '\n' || cell[i] == '\t') {
      made |= cell[i] == '\n' ? kLineEndMadeBlank : kTabMadeBlank;
      cell[i] = ' ';
    }
  }
  return CellSpan{part.at, size, static_cast<unsigned char>(made), part.whole};
}

// A record's next line from the data, and what that line brings to the
// record's facts.
struct RecordLines {
  ExportReader* reader;
  ExportFacts* facts;
};

bool NextRecordLine(void* source, std::string_view* line) {
  auto* lines = static_cast<RecordLines*>(source);
  if (!NextLine(lines->reader, line)) {
    return false;
  }
  lines->facts->dropped_cr |= lines->reader->in->dropped_cr;
  lines->facts->ends_data = lines->reader->in->ended_at_end_of_data;
  return true;
}

// Reads the cells of the next record: every cell when `keep_all`, else the
// wanted ones, each at its place in reader->cut.spans. False at the end of
// the data.
bool ReadCells(ExportReader* reader, bool keep_all, ExportFacts* facts) {
  std::string_view line;
  if (!NextLine(reader, &line)) {
    return false;
  }
  facts->line = reader->lines;
  facts->dropped_cr = reader->in->dropped_cr;
  facts->ends_data = reader->in->ended_at_end_of_data;
  RecordLines lines{reader, facts};
  CutNotes notes;
  CutRecord(&reader->cut, line, MoreLines{NextRecordLine, &lines},
            keep_all ? nullptr : &reader->wanted, &notes);
  facts->empty = !notes.any;
  facts->quote_open = notes.quote_open;
  return true;
}

std::string_view CellText(const ExportReader& reader, const CellSpan& span) {
  return std::string_view(reader.cut.cells.data() + span.at, span.size);
}

// Joins the cells of each field: the non-empty ones, one blank between
// them. A field of one column is that cell itself. Of cells kept in part
// the join holds what is kept, which gives at least the first kKeptPrefix
// bytes of the whole join; `size` is the whole join's length.
void JoinFields(ExportReader* reader, std::string_view (&joined)[kExportFields],
                std::size_t (&size)[kExportFields],
                unsigned char (&blanks)[kExportFields]) {
  std::size_t total = 0;
  for (const std::vector<std::size_t>& parts : reader->part_cell) {
    for (std::size_t cell : parts) {
      total += reader->cut.spans[cell].size + 1;
    }
  }
  if (reader->fields.size() < total) {
    reader->fields.resize(total);
  }
  char* out = &reader->fields[0];
  for (int field = 0; field < kExportFields; ++field) {
    const std::vector<std::size_t>& parts = reader->part_cell[field];
    blanks[field] = 0;
    if (parts.size() == 1) {
      const CellSpan& span = reader->cut.spans[parts[0]];
      joined[field] = CellText(*reader, span);
      size[field] = span.whole;
      blanks[field] = span.made_blank;
      continue;
    }
    char* start = out;
    size[field] = 0;
    for (std::size_t cell : parts) {
      const CellSpan& span = reader->cut.spans[cell];
      if (span.size == 0) {
        continue;
      }
      if (out != start) {
        *out++ = ' ';
        ++size[field];
      }
      size[field] += span.whole;
      std::memcpy(out, reader->cut.cells.data() + span.at, span.size);
      out += span.size;
      blanks[field] |= span.made_blank;
    }
    joined[field] =
        std::string_view(start, static_cast<std::size_t>(out - start));
  }
}

// The columns to read, from the numbers of the references.
void ResolveWanted(ExportReader* reader) {
  reader->wanted.clear();
  for (const std::vector<ColumnRef>& parts : reader->columns.field) {
    for (const ColumnRef& ref : parts) {
      reader->wanted.push_back(ref.number);
    }
  }
  std::sort(reader->wanted.begin(), reader->wanted.end());
  reader->wanted.erase(
      std::unique(reader->wanted.begin(), reader->wanted.end()),
      reader->wanted.end());
  // A column that feeds no member is kept only as far as it is read.
  reader->cut.kept_prefix.assign(reader->wanted.size(), kKeptPrefix);
  for (const ColumnRef& ref : reader->columns.field[kMemberColumn]) {
    reader->cut.kept_prefix[static_cast<std::size_t>(
        std::lower_bound(reader->wanted.begin(), reader->wanted.end(),
                         ref.number) -
        reader->wanted.begin())] = 0;
  }
  for (int field = 0; field < kExportFields; ++field) {
    reader->part_cell[field].clear();
    for (const ColumnRef& ref : reader->columns.field[field]) {
      reader->part_cell[field].push_back(static_cast<std::size_t>(
          std::lower_bound(reader->wanted.begin(), reader->wanted.end(),
                           ref.number) -
          reader->wanted.begin()));
    }
  }
}

// The number of the first cell of the record just read that is the column
// `ref` names; 0 when none is.
std::uint64_t ColumnNamed(const ExportReader& reader, const ColumnRef& ref) {
  for (std::size_t i = 0; i < reader.cut.spans.size(); ++i) {
    if (IsNamedColumn(CellText(reader, reader.cut.spans[i]), ref)) {
      return i + 1;
    }
  }
  return 0;
}

// The first name the record just read does not hold; null when it holds
// every one.
const std::string* FirstMissingName(const ExportReader& reader) {
  for (const std::vector<ColumnRef>& parts : reader.columns.field) {
    for (const ColumnRef& ref : parts) {
      if (!ref.name.empty() && ColumnNamed(reader, ref) == 0) {
        return &ref.name;
      }
    }
  }
  return nullptr;
}

void TakeHeader(ExportReader* reader) {
  for (std::vector<ColumnRef>& parts : reader->columns.field) {
    for (ColumnRef& ref : parts) {
      if (!ref.name.empty()) {
        ref.number = ColumnNamed(*reader, ref);
      }
    }
  }
}

// The cut of a description `size` bytes long of which `text` holds at
// least the first kKeptPrefix (or all).
std::size_t CutOf(std::string_view text, std::size_t size) {
  if (size <= kFieldWindow) {
    return size;
  }
  auto continuation = [text](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  // A UTF-8 sequence holds at most three bytes after its first: further
  // back, the text is no UTF-8 and the cut stays.
  std::size_t cut = kFieldWindow;
  for (int back = 0; back < 3 && continuation(cut); ++back) {
    --cut;
  }
  return continuation(cut) ? kFieldWindow : cut;
}

}  // namespace

void CutRecord(CellCut* cut, std::string_view line, MoreLines more,
               const std::vector<std::uint64_t>* wanted, CutNotes* notes) {
  *notes = CutNotes();
  cut->cells.clear();
  if (wanted == nullptr) {
    cut->spans.clear();
  } else {
    cut->spans.assign(wanted->size(), CellSpan());
  }
  RecordRead read{
      cut, more, notes, line.data(), line.data() + line.size(), PartCell()};
  std::size_t next_wanted = 0;
  bool more_cells = true;
  for (std::uint64_t column = 1; more_cells; ++column) {
    bool keep = wanted == nullptr || (next_wanted < wanted->size() &&
                                      (*wanted)[next_wanted] == column);
    std::size_t at = cut->cells.size();
    read.part.limit = 0;
    if (keep && wanted != nullptr && next_wanted < cut->kept_prefix.size() &&
        cut->kept_prefix[next_wanted] != 0) {
      read.part = PartCell();
      read.part.at = at;
      read.part.limit = cut->kept_prefix[next_wanted];
    }
    more_cells = ReadCell(&read, keep);
    if (keep) {
      CellSpan span = read.part.limit == 0 ? EndCell(&cut->cells, at)
                                           : EndPart(&cut->cells, read.part);
      notes->any = notes->any || span.size != 0;
      if (wanted == nullptr) {
        cut->spans.push_back(span);
      } else {
        cut->spans[next_wanted++] = span;
      }
    }
  }
}

char SeparatorOf(std::string_view line) {
  static constexpr char kSeparators[] = {',', ';', '\t'};
  std::size_t count[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : line) {
    if (c == kQuote) {
      quoted = !quoted;
    } else if (!quoted) {
      count[0] += c == ',';
      count[1] += c == ';';
      count[2] += c == '\t';
    }
  }
  int most = 0;
  for (int i = 1; i < 3; ++i) {
    if (count[i] > count[most]) {
      most = i;
    }
  }
  return count[most] != 0 ? kSeparators[most] : '\0';
}

void OpenExportReader(ExportReader* reader, TextInput* in,
                      const ColumnList& columns) {
  reader->in = in;
  reader->columns = columns;
  reader->cut.separator = '\0';
  reader->lines = 0;
  ResolveWanted(reader);
}

bool StartExport(ExportReader* reader, ExportStart* start) {
  *start = ExportStart();
  StartList(reader->in);
  if (!reader->columns.named) {
    return true;  // no header: every line is data
  }
  ExportFacts facts;
  std::size_t non_empty = 0;
  while (non_empty < kHeaderSearch && ReadCells(reader, true, &facts)) {
    if (facts.empty) {
      continue;
    }
    ++non_empty;
    const std::string* missing = FirstMissingName(*reader);
    if (missing == nullptr) {
      TakeHeader(reader);
      ResolveWanted(reader);
      start->header_found = true;
      start->header_line = facts.line;
      return true;
    }
    if (non_empty == 1) {
      start->missing_name = *missing;
      start->first_line = facts.line;
      for (const CellSpan& span : reader->cut.spans) {
        start->first_cells.emplace_back(CellText(*reader, span));
      }
    }
    start->skipped_lines.push_back(facts.line);
    start->skipped_cells.emplace_back(
        reader->cut.spans.empty()
            ? std::string_view()
            : CellText(*reader, reader->cut.spans.front()));
  }
  if (non_empty == 0) {
    reader->cut.spans.clear();  // no cells: the first name is missing
    start->missing_name = *FirstMissingName(*reader);
  }
  return false;
}

bool ReadExportRecord(ExportReader* reader, ExportRecord* record) {
  *record = ExportRecord();
  ExportFacts& facts = record->facts;
  if (!ReadCells(reader, false, &facts)) {
    return false;
  }
  std::string_view joined[kExportFields];
  std::size_t size[kExportFields];
  unsigned char blanks[kExportFields];
  JoinFields(reader, joined, size, blanks);
  std::string_view description = joined[kDescriptionColumn];
  facts.description_size = size[kDescriptionColumn];
  facts.description_kept = CutOf(description, facts.description_size);
  record->field[kDescriptionField] =
      description.substr(0, facts.description_kept);
  record->field[kModeField] = joined[kModeColumn];
  record->field[kFlagDField] = joined[kFlagDColumn];
  record->field[kFlagNField] = joined[kFlagNColumn];
  record->record = RecordFromFields(joined[kMemberColumn], record->field);
  facts.member_blanks = blanks[kMemberColumn];
  facts.description_blanks = blanks[kDescriptionColumn];
  return true;
}

std::size_t DescriptionCut(std::string_view text) {
  return CutOf(text, text.size());
}

std::string FirstRecordColumns(const ExportStart& start) {
  if (start.first_line == 0) {
    return "The input holds no record.";
  }
  std::string text =
      "Columns of line " + std::to_string(start.first_line) + ":  ";
  for (std::size_t i = 0; i < start.first_cells.size(); ++i) {
    text += i == 0 ? "" : ", ";
    text += std::to_string(i + 1) + " \"" + start.first_cells[i] + "\"";
  }
  return text;
}
