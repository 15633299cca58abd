// The export reader on any bytes, read with reads cut to random sizes, by a
// random column list: the conversion and the check agree (the members the
// conversion writes are the members the check counts; the records it skips,
// the descriptions it cuts and the quotes left open are the ones the check
// reports), the reading does not depend on how the reads come nor on how
// much of a cell that feeds no member is kept, and every record keeps its
// shape: a member line of eight columns, a description of at most 255 bytes
// that ends on a UTF-8 sequence's edge.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "convert/export_reader.h"
#include "convert/list_check.h"
#include "convert/list_writer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/cut_reads.h"
#include "textio/io_check.h"

namespace {

// Names that the seed corpus and the fuzzer's bytes can hold.
const char* const kNames[] = {"a", "Email", "Name", "b c", "\"q\""};

std::string RandomColumns(FuzzedDataProvider* fuzz) {
  std::string text;
  int references = fuzz->ConsumeIntegralInRange(1, 5);
  for (int i = 0; i < references; ++i) {
    text += i == 0 ? "" : ",";
    int parts = fuzz->ConsumeIntegralInRange(i == 0 ? 1 : 0, 3);
    for (int part = 0; part < parts; ++part) {
      text += part == 0 ? "" : "+";
      if (fuzz->ConsumeBool()) {
        text += std::to_string(fuzz->ConsumeIntegralInRange(1, 9));
      } else {
        text += fuzz->PickValueInArray(kNames);
      }
    }
  }
  return text;
}

std::string CheckOutput(const std::string& text,
                        const std::vector<std::size_t>& read_sizes,
                        const ColumnList& columns, ListTally* tally) {
  int fd = OpenCutInput(text, read_sizes);
  TextInput in;
  OpenTextInput(&in, fd);
  std::string output = Written([&](TextOutput* out) {
    *tally = CheckList(&in, CheckSettings{"f", "f", true, &columns}, out);
  });
  CloseCutInput(fd);
  return output;
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// How many finding lines "f:LINE: KIND: TEXT" of the check's output have
// the kind and text beginning `what` ("skipped: the member column").
std::size_t CountFindings(const std::string& output, std::string_view what) {
  std::size_t count = 0;
  std::size_t at = 0;
  for (std::size_t end; (end = output.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::string_view line(output.data() + at, end - at);
    std::size_t kind = line.find(": ");
    if (line.substr(0, 2) == "f:" && kind != std::string_view::npos &&
        line.substr(kind + 2, what.size()) == what) {
      ++count;
    }
  }
  return count;
}

// What a direct reading of the export gives, record by record.
struct Reading {
  bool started = false;
  std::string records;  // every record's fields and facts, for comparing
  std::uint64_t members = 0;
  std::uint64_t skipped = 0;  // records with cells but no member
  std::uint64_t cut = 0;
  std::uint64_t open = 0;
};

void CheckShape(const ExportRecord& record) {
  const MemberRecord& r = record.record;
  std::string storage;
  std::string_view line = FormatMemberLine(r, &storage);
  std::size_t tabs = 0;
  for (char c : line) {
    tabs += c == '\t';
    FUZZ_CHECK(c != '\n' && c != '\r');
  }
  FUZZ_CHECK(tabs == 7);
  FUZZ_CHECK(r.Member.front() != ' ' && r.Member.back() != ' ');
  FUZZ_CHECK(r.Description.size() <= kFieldWindow);
  FUZZ_CHECK(r.Description.size() == record.facts.description_kept);
  FUZZ_CHECK(record.facts.description_size >= r.Description.size());
  if (record.facts.description_size > r.Description.size()) {
    FUZZ_CHECK(r.Description.size() + 3 >= kFieldWindow);
  }
}

// Opens `reader` on `text` read in pieces of `read_sizes`, through `in`,
// and reads up to the header; *started tells whether there is one.
// Returns the descriptor to close.
int StartReading(const std::string& text,
                 const std::vector<std::size_t>& read_sizes,
                 const ColumnList& columns, TextInput* in, ExportReader* reader,
                 bool* started) {
  int fd = OpenCutInput(text, read_sizes);
  OpenTextInput(in, fd);
  OpenExportReader(reader, in, columns);
  ExportStart start;
  *started = StartExport(reader, &start);
  return fd;
}

// `whole_cells` keeps every cell whole, where the reader keeps a cell that
// feeds no member only as far as it is read.
Reading ReadDirectly(const std::string& text,
                     const std::vector<std::size_t>& read_sizes,
                     const ColumnList& columns, bool whole_cells = false) {
  Reading reading;
  TextInput in;
  ExportReader reader;
  int fd =
      StartReading(text, read_sizes, columns, &in, &reader, &reading.started);
  if (whole_cells) {
    reader.cut.kept_prefix.clear();
  }
  ExportRecord record;
  while (reading.started && ReadExportRecord(&reader, &record)) {
    const ExportFacts& facts = record.facts;
    reading.records +=
        std::to_string(facts.line) + '|' + std::string(record.record.Member) +
        '|' + std::string(record.record.Description) + '|' +
        record.record.Mode + record.record.FlagD + record.record.FlagN +
        static_cast<char>('0' + facts.member_blanks) +
        static_cast<char>('0' + facts.description_blanks) +
        (facts.quote_open ? 'o' : '-') + (facts.empty ? 'e' : '-') + '|' +
        std::to_string(facts.description_size) + '\n';
    for (int field = kModeField; field < kLaterFields; ++field) {
      reading.records +=
          std::string(record.field[field].substr(0, kKeptPrefix));
      reading.records += '\n';
    }
    reading.open += facts.quote_open;
    if (record.record.Member.empty()) {
      reading.skipped += !facts.empty;
      continue;
    }
    CheckShape(record);
    ++reading.members;
    reading.cut += facts.description_size != facts.description_kept;
  }
  CloseCutInput(fd);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(data, size);
  std::string column_text = RandomColumns(&fuzz);
  std::vector<std::size_t> read_sizes(fuzz.ConsumeIntegralInRange(1, 8));
  for (std::size_t& n : read_sizes) {
    n = fuzz.ConsumeIntegralInRange<std::size_t>(1, 300);
  }
  std::string text = fuzz.ConsumeRemainingBytesAsString();
  ColumnList columns;
  FUZZ_CHECK(ParseColumnList(column_text, &columns));

  Reading whole = ReadDirectly(text, {}, columns);
  Reading cut = ReadDirectly(text, read_sizes, columns);
  FUZZ_CHECK(PendingCode == 0);
  FUZZ_CHECK(cut.started == whole.started && cut.records == whole.records);
  Reading whole_cells = ReadDirectly(text, read_sizes, columns, true);
  FUZZ_CHECK(whole_cells.records == whole.records);

  ListTally tally;
  std::string check = CheckOutput(text, read_sizes, columns, &tally);
  FUZZ_CHECK(PendingCode == 0);
  FUZZ_CHECK(tally.findings == Count(check, "\r\n") - 1);
  if (ListStartOf(text) != ListStart::kMemberList) {
    // Refused as no member list before the export is read.
    FUZZ_CHECK(tally.members == 0 && tally.findings == 1);
    return 0;
  }
  if (!whole.started) {
    // The conversion refuses the export; the check says so and stops.
    FUZZ_CHECK(CountFindings(check, "no-such-column: ") == 1 &&
               tally.members == 0);
    return 0;
  }
  FUZZ_CHECK(CountFindings(check, "no-such-column: ") == 0);
  FUZZ_CHECK(tally.members == whole.members);
  FUZZ_CHECK(CountFindings(check, "skipped: the member column is empty") ==
             whole.skipped);
  FUZZ_CHECK(CountFindings(check, "cut: the description ") == whole.cut);
  FUZZ_CHECK(CountFindings(check, "open-quote: ") == whole.open);

  TextInput in;
  ExportReader reader;
  bool started = false;
  int fd = StartReading(text, read_sizes, columns, &in, &reader, &started);
  FUZZ_CHECK(started);
  ConvertExportRecords(&reader, NullOutput(), "fuzz");
  CloseCutInput(fd);
  FUZZ_CHECK(PendingCode == 0);
  FUZZ_CHECK(static_cast<std::uint64_t>(RecordCount) == whole.members);
  return 0;
}
