// The list membership file writer and the conversion loop: a header line
// naming the list, then one tab-separated member line per input line, every
// line ending in CR LF. Owns RecordCount.
#ifndef ROSTRIX_CONVERT_LIST_WRITER_H_
#define ROSTRIX_CONVERT_LIST_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/export_reader.h"
#include "convert/parse.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

// How every list membership file begins; the list's name and "'" follow.
constexpr std::string_view kListHeaderStart =
    "# Quorvex List Membership File for list '";

// The number of member lines written by ConvertRecords. Counted in 64 bits
// so that it never wraps.
extern std::int64_t RecordCount;

// Writes the header line naming the list `list_name`, then makes the I/O
// check.
void WriteListHeader(TextOutput* out, std::string_view list_name);

// The member line for `record`, without its line end: mode, member,
// description, flags column and four constant columns, joined by TABs. It
// is built at the start of `storage`, which grows as needed and never
// shrinks, so that a line costs no resizing; the result points there and
// is valid until `storage` changes.
std::string_view FormatMemberLine(const MemberRecord& record,
                                  std::string* storage);

// Converts all of `in` into `out`: the header for `list_name`, then one
// member line per input line. An empty line (or one of commas only) gives
// no member line. Every read and write is followed by the I/O check.
// Leaves both streams open.
void ConvertRecords(TextInput* in, TextOutput* out, std::string_view list_name);

// Converts the rest of the export `reader` reads (StartExport has found its
// header) into `out`: the header for `list_name`, then one member line per
// record that gives a member. Every read and write is followed by the I/O
// check. Leaves both streams open.
void ConvertExportRecords(ExportReader* reader, TextOutput* out,
                          std::string_view list_name);

#endif  // ROSTRIX_CONVERT_LIST_WRITER_H_
