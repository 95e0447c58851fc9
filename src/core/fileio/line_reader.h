// Line input of every text-file reader: lines split at CR LF, CR or LF alike,
// with a UTF-8 byte-order mark before the first line skipped.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace corvalis {

// Reads the lines of a text stream. Next returns false at the end of the
// stream, on a read error, or for a line longer than kMaxLineLength (Failed
// tells the last two apart from the end).
class TextLineReader {
 public:
  static constexpr size_t kMaxLineLength = 1 << 20;

  explicit TextLineReader(std::istream& in) : in_(in) {}
  bool Next(std::string& line);
  bool Failed() const { return failed_; }

 private:
  std::istream& in_;
  bool first_ = true;
  bool failed_ = false;
};

// True when `line` holds a control character that no line of a text file
// may carry: a byte below 0x20 other than the tab (a NUL, an escape, a form
// feed, ...). The readers refuse such a line as an invalid file; bytes of
// UTF-8 text (0x80 and up) and DEL are text like any other.
bool HoldsControlCharacter(std::string_view line);

}  // namespace corvalis
