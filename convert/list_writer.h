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
#include "platform/platform.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

// How every list membership file begins; the list's name and "'" follow.
constexpr std::string_view kListHeaderStart =
    "# Quorvex List Membership File for list '";

// What the first bytes of a list show. A list membership file (the output
// of an earlier run, also as an editor saves it with a UTF-8 byte-order mark
// before it) and UTF-16 text, which begins with its byte-order mark, can
// never be a member list.
enum class ListStart { kMemberList, kListFile, kUtf16 };

ListStart ListStartOf(std::string_view first_bytes);

// The first bytes of `in`, as many as ListStartOf needs: one byte more at a
// time, and only while the bytes so far may still grow into one of those
// beginnings, so that a source that does not end (a pipe, a terminal) is
// not waited on for bytes a short list never sends. Consumes nothing; the
// caller makes the I/O check.
std::string_view PeekListStart(TextInput* in);

// Whether the conversion looks at the first bytes of `in` at all: only a
// disk file's. Standard input, a pipe or a device is converted as it comes,
// since a look ahead could keep the dialogue waiting.
bool ExaminesListStart(TextInput* in);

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
