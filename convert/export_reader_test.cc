#include "convert/export_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/cut_reads.h"
#include "textio/pending_code.h"

namespace {

using Strings = std::vector<std::string>;

// Each record as "LINE:member|description|MODE FLAGS", with its facts after
// it: +cut N (the description's size before a cut), +blank (MadeBlank bits
// of member/description), +open (a quote never closed), +empty, +cr, +eod.
std::string Shown(const ExportRecord& record) {
  const ExportFacts& r = record.facts;
  std::string text =
      std::to_string(r.line) + ":" + std::string(record.record.Member) + "|" +
      std::string(record.record.Description) + "|" + record.record.Mode +
      record.record.FlagD + record.record.FlagN;
  EXPECT_EQ(r.description_kept, record.record.Description.size());
  if (r.description_size != r.description_kept) {
    text += " +cut " + std::to_string(r.description_size);
  }
  if (r.member_blanks != 0 || r.description_blanks != 0) {
    text += " +blank " + std::to_string(r.member_blanks) + "/" +
            std::to_string(r.description_blanks);
  }
  text += r.quote_open ? " +open" : "";
  text += r.empty ? " +empty" : "";
  text += r.dropped_cr ? " +cr" : "";
  text += r.ends_data ? " +eod" : "";
  return text;
}

struct Read {
  bool started = false;
  ExportStart start;
  Strings records;
  char separator = 0;
  std::uint64_t lines = 0;
};

// Reads `bytes` as an export by the column list `list`, with reads of
// `read_size` bytes (0: uncut).
Read ReadExport(const std::string& bytes, const ColumnList& list,
                std::size_t read_size = 0) {
  int fd = OpenInputCutTo(bytes, read_size);
  TextInput in;
  OpenTextInput(&in, fd);
  ExportReader reader;
  OpenExportReader(&reader, &in, list);
  Read read;
  read.started = StartExport(&reader, &read.start);
  ExportRecord record;
  while (read.started && ReadExportRecord(&reader, &record)) {
    read.records.push_back(Shown(record));
  }
  read.separator = reader.cut.separator;
  read.lines = reader.lines;
  CloseCutInput(fd);
  EXPECT_EQ(PendingCode, 0);
  return read;
}

// The same by the column list as typed.
Read ReadExport(const std::string& bytes, const char* columns,
                std::size_t read_size = 0) {
  ColumnList list;
  EXPECT_TRUE(ParseColumnList(columns, &list)) << columns;
  return ReadExport(bytes, list, read_size);
}

// The records of `bytes` read whole, and the same read one byte at a time.
Strings Records(const std::string& bytes, const char* columns) {
  Read whole = ReadExport(bytes, columns);
  EXPECT_EQ(ReadExport(bytes, columns, 1).records, whole.records) << bytes;
  return whole.records;
}

TEST(ExportReader, Quoting) {
  struct Case {
    std::string bytes;
    Strings records;
  } cases[] = {
      // doubled quotes stand for one; separators inside quotes are text
      {"\"a@x\",\"Berg, \"\"Anna\"\"\"\n", {"1:a@x|Berg, \"Anna\"|A--"}},
      // a record over several lines: each line end one blank
      {"\"a@x\",\"two\r\nlines\nhere\"\nb@x,c\n",
       {"1:a@x|two lines here|A-- +blank 0/1", "4:b@x|c|A--"}},
      // text after the closing quote is kept as it stands
      {"\"a\"@x,\"An\"na \"B\"\n", {"1:a@x|Anna \"B\"|A--"}},
      // a quote inside an unquoted cell is an ordinary character
      {"a\"b@x,Ann \"Bee\" Berg\n", {"1:a\"b@x|Ann \"Bee\" Berg|A--"}},
      // a quote never closed ends its cell at the end of the data
      {"a@x,\"open\nstill, open\n",
       {"1:a@x|open still, open|A-- +blank 0/1 +open"}},
      {"a@x,\"", {"1:a@x||A-- +open"}},
      // blanks before an opening quote are trimmed away
      {"a@x, \"Berg, Anna\" \n", {"1:a@x|Berg, Anna|A--"}},
      // "" is an empty cell
      {"\"\",x\n\"a@x\",\"\"\n", {"1:|x|A--", "2:a@x||A--"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Records(c.bytes, "1,2"), c.records) << c.bytes;
  }
}

// The lines after a record's first, given one by one as a quoted cell asks.
bool NextOf(void* source, std::string_view* line) {
  auto* rest = static_cast<std::vector<std::string_view>*>(source);
  if (rest->empty()) {
    return false;
  }
  *line = rest->front();
  rest->erase(rest->begin());
  return true;
}

// The record cut from `lines` as "cell|cell", with the first quoted cell
// holding the separator in brackets, then +open, +empty and +N (the
// number of lines left over).
std::string CutShown(std::vector<std::string_view> lines, char separator,
                     const std::vector<std::uint64_t>* wanted = nullptr) {
  CellCut cut;
  cut.separator = separator;
  cut.note_quoted_separator = true;
  std::string_view first = lines.front();
  lines.erase(lines.begin());
  CutNotes notes;
  CutRecord(&cut, first, MoreLines{NextOf, &lines}, wanted, &notes);
  std::string text;
  for (std::size_t i = 0; i < cut.spans.size(); ++i) {
    text += (i == 0 ? "" : "|") +
            cut.cells.substr(cut.spans[i].at, cut.spans[i].size);
  }
  if (!notes.quoted_separator.empty()) {
    text += " [" + std::string(notes.quoted_separator) + "]";
  }
  text += notes.quote_open ? " +open" : "";
  text += notes.any ? "" : " +empty";
  text += lines.empty() ? "" : " +" + std::to_string(lines.size());
  return text;
}

TEST(CutRecord, CellsAndTheFirstQuotedCellHoldingTheSeparator) {
  struct Case {
    std::vector<std::string_view> lines;
    char separator;
    std::string shown;
  } cases[] = {
      {{"a,\"b,c\",d"}, ',', "a|b,c|d [\"b,c\"]"},
      {{" \"x, y\" ,z"}, ',', "x, y|z [\"x, y\"]"},
      // doubled quotes; text after the closing quote kept; a quote in an
      // unquoted cell ordinary, so "z\"" opens nothing
      {{"\"a\"\",b\",c"}, ',', "a\",b|c [\"a\"\",b\"]"},
      {{"\"x\"y,z\",\"w,v\""}, ',', "xy|z\"|w,v [\"w,v\"]"},
      {{"a,b\"c,d\""}, ',', "a|b\"c|d\""},
      {{"\"a;b\",\"c;d\""}, ';', "a;b,\"c|d\" [\"a;b\"]"},
      {{"\" a\tb \"\tc"}, '\t', "a b|c [\" a\tb \"]"},  // TAB: one blank
      {{"a,b"}, '\0', "a|b"},  // no separator yet: a comma
      // a quoted cell over lines: each line end one blank; the note looks
      // at the line the cell begins on
      {{"a,\"two", "lines, here\",b", "c"}, ',', "a|two lines, here|b +1"},
      {{"a,\"x, y", "z\""}, ',', "a|x, y z [\"x, y]"},
      {{"a,\"open, still"}, ',', "a|open, still [\"open, still] +open"},
      {{" , \"\" "}, ',', "| +empty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutShown(c.lines, c.separator), c.shown) << c.lines.front();
  }
  // Only the wanted columns are kept, each at its place, a missing one
  // empty; the record is empty only when every cell is.
  std::vector<std::uint64_t> wanted = {2, 4, 7};
  EXPECT_EQ(CutShown({"a,\"b,x\",c,d"}, ',', &wanted), "b,x|d| [\"b,x\"]");
  EXPECT_EQ(CutShown({"a, ,c"}, ',', &wanted), "||");
  EXPECT_EQ(CutShown({" , ,\t"}, ',', &wanted), "|| +empty");
}

TEST(ExportReader, SeparatorOfTheFirstLineThatHoldsOne) {
  struct Case {
    std::string bytes;
    char separator;
    Strings records;
  } cases[] = {
      {"a@x;Berg, Anna;d\n", ';', {"1:a@x|Berg, Anna|D--"}},
      {"a@x\tBerg; Anna\td\n", '\t', {"1:a@x|Berg; Anna|D--"}},
      {"a@x,b;c;d\n", ';', {"1:a@x,b|c|D--"}},
      {"a@x,b;c\n", ',', {"1:a@x|b;c|A--"}},  // a tie: the earlier
      {"a@x;b\tc\n", ';', {"1:a@x|b c|A-- +blank 0/2"}},
      {"\"a,b,c\";d\n", ';', {"1:a,b,c|d|A--"}},  // not inside quotes
      {"title\n\nx@y;n;v\n",
       ';',
       {"1:title||A--", "2:||A-- +empty", "3:x@y|n|V--"}},
      {"one\ntwo\n", '\0', {"1:one||A--", "2:two||A--"}},  // comma then
  };
  for (const Case& c : cases) {
    Read read = ReadExport(c.bytes, "1,2,3");
    EXPECT_EQ(read.separator, c.separator) << c.bytes;
    EXPECT_EQ(read.records, c.records) << c.bytes;
  }
}

TEST(ExportReader, CellsTrimmedJoinedAndSkipped) {
  struct Case {
    std::string bytes;
    const char* columns;
    Strings records;
  } cases[] = {
      // leading and trailing blanks and TABs go; TABs inside become blanks
      {" a@x \t,  Anna\tBerg  ,\n", "1,2", {"1:a@x|Anna Berg|A-- +blank 0/2"}},
      {"\"a@\tx\",\"\nAnna\n\"\n", "1,2", {"1:a@ x|Anna|A-- +blank 2/0"}},
      // a join: the non-empty cells, one blank between them
      {"a@x,Anna,,Berg\n", "1,2+3+4", {"1:a@x|Anna Berg|A--"}},
      {"a@x,,,\n", "1,4+3+2", {"1:a@x||A--"}},
      {"a@x,Anna,Berg\n", "1,3+2", {"1:a@x|Berg Anna|A--"}},
      {"a,b,c\n", "1+2+3", {"1:a b c||A--"}},
      // missing cells are empty; cells past the last named are ignored
      {"a@x\n", "1,2,3,4,5", {"1:a@x||A--"}},
      {"a@x,b,c,d,e,f,g\n", "1,7", {"1:a@x|g|A--"}},
      // records without a member: skipped, empty when they hold nothing
      {"\n , ,\n\"\",\"\"\n,Anna\n",
       "1,2",
       {"1:||A-- +empty", "2:||A-- +empty", "3:||A-- +empty", "4:|Anna|A--"}},
      {",,,,x\n", "1", {"1:||A--"}},  // not empty: a cell past the named ones
      // the mode and flags by their first characters, as in a member list
      {"a@x,,digest,yes,No\nb@x,,Zed,1,y\n",
       "1,2,3,4,5",
       {"1:a@x||DD-", "2:b@x||A-N"}},
      // the same column twice
      {"a@x,b\n", "1,1", {"1:a@x|a@x|A--"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Records(c.bytes, c.columns), c.records)
        << c.bytes << " " << c.columns;
  }
}

TEST(ExportReader, HeaderAmongTheFirstTenNonEmptyRecords) {
  std::string groups =
      "Members of the Hiking group\n"
      "Email address,Nickname,Group status\n"
      "ann@x,Ann,member\n";
  Read read = ReadExport(groups, "email ADDRESS , nickname");
  EXPECT_TRUE(read.started);
  EXPECT_EQ(read.start.header_line, 2u);
  EXPECT_EQ(read.start.skipped_lines, std::vector<std::uint64_t>{1});
  EXPECT_EQ(read.records, Strings{"3:ann@x|Ann|A--"});

  // names and numbers mixed; the first of two cells of one name
  read = ReadExport("id;Email;Name;Email\n7;a@x;Ann;b@x\n", "Email,3");
  EXPECT_EQ(read.records, Strings{"2:a@x|Ann|A--"});

  // empty records before the header do not count among the ten
  std::string late = std::string(9, '\n') + "t\n" + std::string(8, '\n');
  for (int i = 0; i < 8; ++i) {
    late += "title " + std::to_string(i) + "\n";
  }
  read = ReadExport(late + "Email\na@x\n", "Email");
  EXPECT_TRUE(read.started);
  EXPECT_EQ(read.start.skipped_lines.size(), 9u) << late;
  read = ReadExport(late + "t\nEmail\na@x\n", "Email");
  EXPECT_FALSE(read.started);
}

TEST(ExportReader, NoSuchColumnNamesTheFirstNonEmptyRecord) {
  Read read = ReadExport("\n\"Email address\",Nickname\na@x,A\n",
                         "Email address, Name");
  EXPECT_FALSE(read.started);
  EXPECT_EQ(read.start.missing_name, "Name");
  EXPECT_EQ(read.start.first_line, 2u);
  EXPECT_EQ(read.start.first_cells, (Strings{"Email address", "Nickname"}));

  read = ReadExport("\n \n", "Email");
  EXPECT_FALSE(read.started);
  EXPECT_EQ(read.start.missing_name, "Email");
  EXPECT_EQ(read.start.first_line, 0u);
}

TEST(ExportReader, HeaderInEitherSpellingOfAName) {
  // "Prénom" typed on a command line that spells é in one byte: an export
  // saved as UTF-8 (with its byte-order mark) and one saved in that code
  // page both have the column once the name has its UTF-8 spelling.
  ColumnList list;
  ASSERT_TRUE(ParseColumnList("E-mail,Pr\xe9nom", &list));
  ColumnList spelt = list;
  spelt.field[kDescriptionColumn][0].utf8_name = "Pr\xc3\xa9nom";
  const std::string utf8 =
      "\xEF\xBB\xBF"
      "E-MAIL,PR\xc3\xa9NOM\na@x,Zo\xc3\xab\n";
  const std::string ansi = "E-mail;Pr\xe9nom\na@x;Zo\xeb\n";
  Read read = ReadExport(utf8, spelt);
  EXPECT_EQ(read.records, Strings{"2:a@x|Zo\xc3\xab|A--"});
  read = ReadExport(ansi, spelt);
  EXPECT_EQ(read.records, Strings{"2:a@x|Zo\xeb|A--"});
  read = ReadExport(ansi, list);
  EXPECT_EQ(read.records, Strings{"2:a@x|Zo\xeb|A--"});
  // Without the second spelling the UTF-8 header lacks the name, which is
  // reported as typed.
  read = ReadExport(utf8, list);
  EXPECT_FALSE(read.started);
  EXPECT_EQ(read.start.missing_name, "Pr\xe9nom");
  read = ReadExport("E-mail,Vorname\na@x,Zoe\n", spelt);
  EXPECT_FALSE(read.started);
  EXPECT_EQ(read.start.missing_name, "Pr\xe9nom");
}

TEST(ExportReader, LinesAndTheEndOfTheData) {
  // A lone CR is dropped; 0x1A ends the data, inside quotes too; the
  // UTF-8 byte-order mark is skipped before the header.
  Read read =
      ReadExport("\xEF\xBB\xBFmail\na\rb@x\n\"c@x\x1a\"\nd@x\n", "mail");
  EXPECT_EQ(read.records,
            (Strings{"2:ab@x||A-- +cr", "3:c@x||A-- +open +eod"}));
  EXPECT_EQ(read.lines, 3u);
}

// Each record of `bytes` by `columns` as Shown, with the first kKeptPrefix
// bytes of its mode and flag fields; `whole` keeps every cell whole, as the
// reader did before cells feeding no member were kept in part. *most: the
// most bytes the reader held for the cells of one record.
Strings PrefixReading(const std::string& bytes, const char* columns, bool whole,
                      std::size_t read_size, std::size_t* most = nullptr) {
  ColumnList list;
  EXPECT_TRUE(ParseColumnList(columns, &list)) << columns;
  int fd = OpenInputCutTo(bytes, read_size);
  TextInput in;
  OpenTextInput(&in, fd);
  ExportReader reader;
  OpenExportReader(&reader, &in, list);
  ExportStart start;
  EXPECT_TRUE(StartExport(&reader, &start));
  if (whole) {
    reader.cut.kept_prefix.clear();
  }
  Strings records;
  ExportRecord record;
  std::size_t held = 0;
  while (ReadExportRecord(&reader, &record)) {
    std::string text = Shown(record);
    for (int field = kModeField; field < kLaterFields; ++field) {
      text += "|" + std::string(record.field[field].substr(0, kKeptPrefix));
    }
    records.push_back(text);
    held = std::max(held, reader.cut.cells.size());
  }
  CloseCutInput(fd);
  EXPECT_EQ(PendingCode, 0);
  if (most != nullptr) {
    *most = held;
  }
  return records;
}

// A cell that feeds no member is kept to its first bytes and counted beyond
// them; the record must read as it reads with every cell kept whole.
TEST(ExportReader, CellsKeptInPartReadAsWholeCells) {
  std::string x254(254, 'x');
  std::string x300(300, 'x');
  std::string blanks(400, ' ');
  struct Case {
    std::string bytes;
    const char* columns;
    std::string shown;  // the first record as Shown, up to its facts
  } cases[] = {
      // blanks straddling the kept part: inside the cell, or at its end
      {"m,\"" + x254 + "   \t y\"\n", "1,2", "1:m|" + x254 + " |A-- +cut 260"},
      {"m,\"" + x254 + "  \t  " + blanks + "\"\n", "1,2",
       "1:m|" + x254 + "|A--"},
      {"m,\"" + x254 + " \n" + blanks + "\n\n\"\n", "1,2",
       "1:m|" + x254 + "|A--"},
      {"m,\"" + blanks + "y" + blanks + "\"\n", "1,2", "1:m|y|A--"},
      // a line end or TAB past the kept part, inside the cell or at its end
      {"m,\"" + x300 + "\ny\"\n", "1,2", "1:m|" + x254 + "x|A-- +cut 302"},
      {"m,\"" + x300 + "\t\"\n", "1,2", "1:m|" + x254 + "x|A-- +cut 300"},
      {"m,\"" + x254 + "\t\n" + x300 + "\"\n", "1,2",
       "1:m|" + x254 + " |A-- +cut 556"},
      // a join whose first part is longer than 255, or ends at the cut
      {"m," + x300 + ",b\n", "1,2+3", "1:m|" + x254 + "x|A-- +cut 302"},
      {"m," + x254 + "x,b\n", "1,2+3", "1:m|" + x254 + "x|A-- +cut 257"},
      {"m," + x254 + ",b\n", "1,2+3", "1:m|" + x254 + " |A-- +cut 256"},
      {"m," + x254.substr(4) + blanks + ",b\n", "1,2+3",
       "1:m|" + x254.substr(4) + " b|A--"},
      {"m,\"" + blanks + "\"," + x300 + "\n", "1,2+3",
       "1:m|" + x254 + "x|A-- +cut 300"},
      // a UTF-8 sequence at the cut, the first part of a join
      {"m," + x254 + "\xE2\x82\xAC" + x300 + "\n", "1,2",
       "1:m|" + x254 + "|A-- +cut 557"},
      {"m," + x254 + "\xC3\xA9,b\n", "1,2+3", "1:m|" + x254 + "|A-- +cut 258"},
      // the mode and flags from long cells; a column that also feeds the
      // member is kept whole
      {"m,\"" + blanks + "digest" + x300 + "\",y" + x300 + "\n", "1,,2,3",
       "1:m||DD-"},
      {"m,,Z" + blanks + "\n", "1,,3", "1:m||A--|Z|"},
      {x300 + "@x," + x300 + "\n", "1,1+2",
       "1:" + x300 + "@x|" + x300.substr(0, 255)},
  };
  for (const Case& c : cases) {
    Strings whole = PrefixReading(c.bytes, c.columns, true, 0);
    ASSERT_EQ(whole.size(), 1u) << c.bytes;
    EXPECT_EQ(whole[0].substr(0, c.shown.size()), c.shown) << c.bytes;
    for (std::size_t read_size : {0, 1, 7}) {
      EXPECT_EQ(PrefixReading(c.bytes, c.columns, false, read_size), whole)
          << c.bytes << " " << c.columns << " reads of " << read_size;
    }
  }
}

// A quote never closed in the description: the rest of the data is counted,
// not held.
TEST(ExportReader, QuoteNeverClosedInTheDescriptionIsNotHeld) {
  std::string bytes = "Email,Name\na@x.org,\"never closed\n";
  for (int i = 0; i < 20000; ++i) {
    bytes += "m" + std::to_string(i) + "@example.org,Name\n";
  }
  std::size_t most = 0;
  Strings part = PrefixReading(bytes, "Email,Name", false, 0, &most);
  EXPECT_EQ(part, PrefixReading(bytes, "Email,Name", true, 0));
  ASSERT_EQ(part.size(), 1u);
  EXPECT_NE(part[0].find("+cut " + std::to_string(bytes.size() - 21)),
            std::string::npos)
      << part[0].substr(0, 300);
  EXPECT_NE(part[0].find("+open"), std::string::npos);
  EXPECT_LE(most, std::string("a@x.org").size() + kKeptPrefix);
}

TEST(DescriptionCut, At255BytesNeverInsideAUtf8Sequence) {
  std::string a254(254, 'a');
  std::string a253(253, 'a');
  struct Case {
    std::string text;
    std::size_t cut;
  } cases[] = {
      {std::string(255, 'a'), 255},
      {std::string(300, 'a'), 255},
      {a254 + "\xC3\xA9" + "b", 254},      // é over the cut
      {a253 + "\xC3\xA9" + "b", 255},      // é before it
      {a253 + "\xE2\x82\xAC" + "b", 253},  // € over it
      {std::string(252, 'a') + "\xF0\x9F\x98\x80" + "b", 252},
      {std::string(300, '\x80'), 255},  // no UTF-8: the cut stays
      {std::string(200, 'a'), 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescriptionCut(c.text), c.cut) << c.text.size();
  }
  Strings records = Records("m@x,\"" + a254 + "\xC3\xA9\"\n", "1,2");
  EXPECT_EQ(records, Strings{"1:m@x|" + a254 + "|A-- +cut 256"});
}

}  // namespace
