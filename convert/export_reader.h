// Reading an export: a comma-, semicolon- or TAB-separated file as
// spreadsheets and mailing services write it, with double quotes, a header
// naming its columns and records that may span lines. Each record gives a
// MemberRecord from the columns of a ColumnList, and says what the reading
// did to it, so that the check of a list reports it as the conversion does
// it. Sits on the line reader; owns nothing beyond its ExportReader.
#ifndef ROSTRIX_CONVERT_EXPORT_READER_H_
#define ROSTRIX_CONVERT_EXPORT_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/column_list.h"
#include "convert/parse.h"
#include "textio/text_input.h"

// What became of line ends and TABs inside a cell: each is now one blank.
enum MadeBlank : unsigned char { kLineEndMadeBlank = 1, kTabMadeBlank = 2 };

// What the reading did to one record of the export.
struct ExportFacts {
  std::uint64_t line = 0;  // its first line, counted from 1
  // The description's length before the cut; longer than kFieldWindow: cut.
  std::size_t description_size = 0;
  std::size_t description_kept = 0;      // its length after the cut
  unsigned char member_blanks = 0;       // MadeBlank bits
  unsigned char description_blanks = 0;  // MadeBlank bits
  bool quote_open = false;  // a quote was still open at the end of the data
  bool empty = false;       // no cell holds anything but blanks
  bool dropped_cr = false;  // one of its lines held lone CRs, now dropped
  bool ends_data = false;   // its last line was ended by 0x1A
};

// One record of the export. The views lie in the reader and are valid until
// its next record.
struct ExportRecord {
  MemberRecord record;  // Member empty: the record is skipped
  // The later fields as joined from their columns, before normalisation;
  // the description after its cut, the mode and the flags at most their
  // first kKeptPrefix bytes (all that is read of them).
  std::string_view field[kLaterFields];
  ExportFacts facts;
};

// The header is looked for among this many non-empty records.
constexpr std::size_t kHeaderSearch = 10;

// How much of a cell that feeds no member is kept: the description's cut
// looks at one byte past its 255, the mode and the flags at their first
// characters, a finding shows at most 40 bytes.
constexpr std::size_t kKeptPrefix = kFieldWindow + 1;

// Where a cell lies in ExportReader::cells, and what became blanks in it.
// A cell kept in part holds the first `size` of its `whole` bytes.
struct CellSpan {
  std::size_t at = 0;
  std::size_t size = 0;
  unsigned char made_blank = 0;
  std::size_t whole = 0;  // its length after trimming
};

// Cutting a record into cells, the one way the reader does it. A cell whose
// first character after blanks is a double quote runs to the next quote
// that is not doubled, "" standing for one quote; the separators and line
// ends met on the way belong to the cell. What follows the closing quote,
// up to the separator, is kept as it stands; a quote in any other place is
// an ordinary character. Each cell loses its leading and trailing blanks,
// TABs and line ends, and each line end and TAB inside it becomes one blank.
struct CellCut {
  char separator = 0;  // 0 until a line holds one: a comma meanwhile
  // Asks for the first quoted cell that holds the separator (CutNotes).
  bool note_quoted_separator = false;
  // With a `wanted` list: for each column it lists, how many bytes of the
  // trimmed cell to keep at most; 0, or no entry, keeps the cell whole.
  // The rest is only counted, so that a quote never closed in such a cell
  // does not hold the rest of the data in memory.
  std::vector<std::size_t> kept_prefix;
  // The record cut last: the cells kept, their spans.
  std::string cells;
  std::vector<CellSpan> spans;
};

// Where a record goes on when a quoted cell is still open at a line end:
// `next` gives the next line, or false when there is none, which ends the
// cell there. Null `next`: the record has no more lines.
struct MoreLines {
  bool (*next)(void* source, std::string_view* line) = nullptr;
  void* source = nullptr;
};

// What cutting a record met besides its cells.
struct CutNotes {
  bool any = false;         // some cell holds more than blanks
  bool quote_open = false;  // a quoted cell was open when the lines ran out
  // With note_quoted_separator: the first cell whose quoted part holds the
  // separator, from its opening quote through its closing one (or to the
  // end of the line it began on, when it goes on); a view of that line.
  // Empty: none does.
  std::string_view quoted_separator;
};

// Cuts the record that begins with `line` into cut->cells and cut->spans:
// every cell, in order, when `wanted` is null; else the columns it lists
// (ascending numbers from 1), each at its index in `wanted`, a column the
// record lacks empty.
void CutRecord(CellCut* cut, std::string_view line, MoreLines more,
               const std::vector<std::uint64_t>* wanted, CutNotes* notes);

struct ExportReader {
  TextInput* in = nullptr;
  ColumnList columns;  // names resolved to numbers once the header is found
  std::uint64_t lines = 0;  // lines read so far
  // The distinct columns read, ascending, and for each part of each field
  // the index of its column among them.
  std::vector<std::uint64_t> wanted;
  std::vector<std::size_t> part_cell[kExportFields];
  // The record being read: its cells (cut.separator is 0 until a line
  // holds one outside quotes), the joined fields.
  CellCut cut;
  std::string fields;
};

// The outcome of StartExport. With named columns: the header's line, and
// the lines of the records before it, which are skipped. With no header
// found: the first name the first non-empty record lacks, that record's
// line and cells (line 0 and no cells when the data holds no such record).
struct ExportStart {
  bool header_found = false;
  std::uint64_t header_line = 0;
  std::vector<std::uint64_t> skipped_lines;
  std::vector<std::string> skipped_cells;  // the first cell of each
  std::string missing_name;
  std::uint64_t first_line = 0;
  std::vector<std::string> first_cells;
};

// The separator `line` shows: of comma, semicolon and TAB the one met most
// often outside double quotes, the earlier on a tie; 0 when it holds none.
char SeparatorOf(std::string_view line);

// Prepares `reader` to read `in` by `columns` (which HasColumns).
void OpenExportReader(ExportReader* reader, TextInput* in,
                      const ColumnList& columns);

// Skips the UTF-8 byte-order mark and, when a column is named, reads up to
// the header: the first record among the first ten non-empty ones that
// holds every named column. False when there is none. Each read is followed
// by the I/O check.
bool StartExport(ExportReader* reader, ExportStart* start);

// Reads the next record into `record`; false when the data holds no more.
// Each read is followed by the I/O check.
bool ReadExportRecord(ExportReader* reader, ExportRecord* record);

// The columns of the first non-empty record of an export with no header,
// as a user would type their numbers or names:
// "Columns of line 2:  1 "Email address", 2 "Nickname"", or
// "The input holds no record." when there is none.
std::string FirstRecordColumns(const ExportStart& start);

// The length of the description `text` after the cut: at most kFieldWindow
// bytes, moved back to the first byte of a UTF-8 sequence the cut would
// split.
std::size_t DescriptionCut(std::string_view text);

#endif  // ROSTRIX_CONVERT_EXPORT_READER_H_
