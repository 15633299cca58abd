// Test helpers for the line reader: the line rules written out plainly, byte
// by byte, as a reference, and all lines read from a TextInput.
#ifndef ROSTRIX_TESTS_SUPPORT_LINES_H_
#define ROSTRIX_TESTS_SUPPORT_LINES_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/text_input.h"

// One line as read, and whether lone CRs were dropped from it.
struct Line {
  std::string text;
  bool dropped_cr = false;
};

inline bool operator==(const Line& a, const Line& b) {
  return a.text == b.text && a.dropped_cr == b.dropped_cr;
}

inline std::ostream& operator<<(std::ostream& os, const Line& line) {
  return os << '"' << line.text << '"' << (line.dropped_cr ? " (CR)" : "");
}

using Lines = std::vector<Line>;

// The lines of `text`: 0x1A ends the data, LF ends a line, a CR right before
// an LF goes with it, any other CR is dropped, a last line without a line
// end counts, and a line end at the very end adds no empty line.
inline Lines ReferenceLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  Lines lines;
  Line line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      lines.push_back(line);
      line = Line();
      open = false;
      continue;
    }
    open = true;
    if (c != '\r') {
      line.text.push_back(c);
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      line.dropped_cr = true;
    }
  }
  if (open) {
    lines.push_back(line);
  }
  return lines;
}

// Every line left in `in`, read as the conversion reads them.
inline Lines ReadAllLines(TextInput* in) {
  Lines lines;
  while (!InputAtEnd(in)) {
    std::string_view text = ReadInputLine(in);
    lines.push_back(Line{std::string(text), in->dropped_cr});
  }
  return lines;
}

#endif  // ROSTRIX_TESTS_SUPPORT_LINES_H_
