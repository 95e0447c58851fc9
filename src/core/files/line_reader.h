// Line input of every text-file reader: lines split at CR LF, CR or LF alike,
// with a UTF-8 byte-order mark before the first line skipped.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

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

}  // namespace corvalis
