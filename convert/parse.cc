#include "convert/parse.h"

#include <algorithm>
#include <cstdint>

#include "textio/ascii.h"
#include "textio/byte_scan.h"

namespace {

// At most the member's comma and one for each of the four later fields
// count; whatever follows is ignored.
constexpr int kMaxCommas = 5;
constexpr std::size_t kChunk = 4 * kScanWidth;

// What the first byte of a field stands for. Tables, not branches: modes,
// letter case and yes or no come in no order a branch could guess.
struct FirstByteTable {
  char mode[256];  // A, D, N, V, X in either case stand for themselves
  bool yes[256];   // Y in either case
};

constexpr FirstByteTable MakeFirstByteTable() {
  FirstByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    char c = UpperAscii(static_cast<char>(byte));
    bool known = c == 'A' || c == 'D' || c == 'N' || c == 'V' || c == 'X';
    table.mode[byte] = known ? c : 'A';
    table.yes[byte] = c == 'Y';
  }
  return table;
}

constexpr FirstByteTable kFirstByte = MakeFirstByteTable();

// Where the fields lie in the line: the member in [0, member_end), the
// later fields (description, mode, flag D, flag N) in [from[i], to[i]),
// empty when the line does not give them.
struct FieldBounds {
  std::size_t member_end;
  std::size_t from[4];
  std::size_t to[4];
};

std::string_view WithoutTrailingCommas(std::string_view line) {
  while (!line.empty() && line.back() == ',') {
    line.remove_suffix(1);
  }
  return line;
}

// Finds the first commas of `line`, at most kMaxCommas, 64 bytes a step.
// Stops early once the next comma could no longer fall within the window
// of the field that follows the last one found. Returns how many it found.
int FindCommas(std::string_view line, std::size_t commas[kMaxCommas]) {
  int found = 0;
  for (std::size_t chunk = 0; chunk < line.size(); chunk += kChunk) {
    std::uint64_t mask = MatchMask64(line, chunk, ',');
    while (mask != 0) {
      commas[found++] = chunk + static_cast<std::size_t>(LowestSetBit(mask));
      if (found == kMaxCommas) {
        return found;
      }
      mask &= mask - 1;
    }
    if (found > 0 && chunk + kChunk > commas[found - 1] + kFieldWindow) {
      return found;
    }
  }
  return found;
}

// Any line. A member is split off only when it has at least two
// characters; else the whole line, commas included, is the member. Each
// later field must find its comma within a window of 255 characters; one
// that does not is taken as its window and ends the split.
void BoundsOfAnyLine(std::string_view line, FieldBounds* bounds) {
  std::size_t commas[kMaxCommas];
  int found = FindCommas(line, commas);
  if (found == 0 || commas[0] < 2) {
    return;
  }
  bounds->member_end = commas[0];
  // Trailing commas are gone, so no comma ends the line.
  std::size_t start = commas[0] + 1;
  for (int i = 0; i < 4; ++i) {
    std::size_t window_end = std::min(start + kFieldWindow, line.size());
    bounds->from[i] = start;
    if (i + 1 == found || commas[i + 1] >= window_end) {
      bounds->to[i] = window_end;
      return;
    }
    bounds->to[i] = commas[i + 1];
    start = commas[i + 1] + 1;
  }
}

// The same for a line of 16 to 63 bytes, most lines of a real list, with
// no branch on where its commas stand: no field reaches its window's end,
// and a comma that is missing counts as standing at the line's end.
void BoundsOfShortLine(std::string_view line, FieldBounds* bounds) {
  std::size_t size = line.size();
  std::uint64_t mask = 0;
  for (std::size_t at = 0; at < kChunk; at += kScanWidth) {
    // Past the line's end: its last sixteen bytes, shifted out of the way.
    std::size_t from = std::min(at, size - kScanWidth);
    std::uint64_t bits = MatchMask16(line.data() + from, ',');
    mask |= bits >> (at - from) << at;
  }
  std::uint64_t line_end = std::uint64_t{1} << size;
  std::size_t commas[kMaxCommas];
  for (std::size_t& comma : commas) {
    comma = static_cast<std::size_t>(LowestSetBit(mask | line_end));
    mask &= mask - 1;
  }
  if (commas[0] < 2 || commas[0] == size) {
    return;
  }
  bounds->member_end = commas[0];
  for (int i = 0; i < 4; ++i) {
    bounds->from[i] = std::min(commas[i] + 1, size);
    bounds->to[i] = commas[i + 1];
  }
}

std::string_view Span(std::string_view line, std::size_t from, std::size_t to) {
  return std::string_view(line.data() + from, to - from);
}

// The first byte of line[from, to), or 0 when that is empty, without a
// branch; `line` is not empty and nothing outside it is read.
unsigned char FirstByte(std::string_view line, std::size_t from,
                        std::size_t to) {
  auto byte = static_cast<unsigned char>(line[std::min(from, line.size() - 1)]);
  return static_cast<unsigned char>(byte & -static_cast<int>(from < to));
}

}  // namespace

void SplitMemberLine(std::string_view line, MemberFields* fields) {
  line = WithoutTrailingCommas(line);
  if (line.empty()) {
    *fields = MemberFields();
    fields->Member = line;
    return;
  }
  FieldBounds bounds = {line.size(), {0, 0, 0, 0}, {0, 0, 0, 0}};
  if (line.size() >= kScanWidth && line.size() < kChunk) {
    BoundsOfShortLine(line, &bounds);
  } else {
    BoundsOfAnyLine(line, &bounds);
  }
  fields->Member = Span(line, 0, bounds.member_end);
  fields->Description = Span(line, bounds.from[0], bounds.to[0]);
  fields->Mode = kFirstByte.mode[FirstByte(line, bounds.from[1], bounds.to[1])];
  bool yes_d = kFirstByte.yes[FirstByte(line, bounds.from[2], bounds.to[2])];
  bool yes_n = kFirstByte.yes[FirstByte(line, bounds.from[3], bounds.to[3])];
  fields->FlagD = yes_d ? 'D' : '-';
  fields->FlagN = yes_n ? 'N' : '-';
}

void ParseMemberLineInto(std::string_view line, MemberRecord* record) {
  MemberFields fields;
  SplitMemberLine(line, &fields);
  record->Member.assign(fields.Member.data(), fields.Member.size());
  record->Description.assign(fields.Description.data(),
                             fields.Description.size());
  record->Mode = fields.Mode;
  record->FlagD = fields.FlagD;
  record->FlagN = fields.FlagN;
}

MemberRecord ParseMemberLine(std::string_view line) {
  MemberRecord record;
  ParseMemberLineInto(line, &record);
  return record;
}
