/*
 * Splits a stream into lines byte by byte, straight from its buffer, and checks lines for control
 * bytes.
 */
#include "core/fileio/line_reader.h"

namespace corvalis {

bool TextLineReader::Next(std::string& line) {
  line.clear();
  if (failed_) return false;
  using Traits = std::char_traits<char>;
  try {
    std::streambuf* buffer = in_.rdbuf();
    if (buffer == nullptr) {
      failed_ = true;
      return false;
    }
    Traits::int_type c = buffer->sbumpc();
    // Running out before the first byte means no line, so "a\n" and "a" both give exactly one.
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    while (!Traits::eq_int_type(c, Traits::eof())) {
      const char ch = Traits::to_char_type(c);
      if (ch == '\n') break;
      if (ch == '\r') {
        // Only a peeked LF is consumed; after a lone CR the next byte stays for the next line.
        if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n'))) buffer->sbumpc();
        break;
      }
      if (line.size() >= kMaxLineLength) {
        failed_ = true;
        line.clear();
        return false;
      }
      line += ch;
      c = buffer->sbumpc();
    }
  } catch (...) {
    failed_ = true;
    line.clear();
    return false;
  }
  if (first_) {
    first_ = false;
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  }
  return true;
}

bool HoldsControlCharacter(std::string_view line) {
  for (const char c : line) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
  }
  return false;
}

}  // namespace corvalis
