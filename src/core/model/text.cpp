/*
 * String helpers that count positions from 1 and use 0 for "not found". Arguments out of range are
 * clamped or give an empty result instead of throwing, and the number parsers read as far as the
 * text makes sense and ignore the rest. Text is handled as bytes, except in ShortName, which
 * counts UTF-8 characters.
 */
#include "core/model/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace corvalis {

std::string Fmt(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It consumes its argument list, so it works on a copy and leaves
  // args for the second pass. A formatting error gives a negative size and thus an empty result.
  const int size = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string result;
  if (size > 0) {
    // One byte more than the text, for the terminator that vsnprintf writes.
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    result.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(args);
  return result;
}

namespace {

char LowerChar(char c) {
  // The cast matters for bytes above 127: a negative char is not a valid argument to tolower.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char UpperChar(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

int64_t InStr(const std::string& text, const std::string& find) {
  return InStr(1, text, find);
}

// The result counts from the start of the text, not from start: InStr(3, "abcabc", "b") is 5. An
// empty find matches at start itself, as long as start is at most one past the end.
int64_t InStr(int64_t start, const std::string& text, const std::string& find) {
  if (start < 1) start = 1;
  const auto from = static_cast<size_t>(start - 1);
  if (from > text.size()) return 0;
  const size_t pos = text.find(find, from);
  return pos == std::string::npos ? 0 : static_cast<int64_t>(pos) + 1;
}

int64_t InStrNoCase(const std::string& text, const std::string& find) {
  // Lower keeps the length, so the position found also holds in the original text.
  return InStr(1, Lower(text), Lower(find));
}

// Gives the last match, still counted from the left. An empty find gives the length plus 1.
int64_t InStrRev(const std::string& text, const std::string& find) {
  const size_t pos = text.rfind(find);
  return pos == std::string::npos ? 0 : static_cast<int64_t>(pos) + 1;
}

std::string Mid(const std::string& text, int64_t start) {
  if (start < 1) start = 1;
  const auto from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from);
}

std::string Mid(const std::string& text, int64_t start, int64_t length) {
  if (length <= 0) return {};
  // Raising start to 1 does not shorten the length: Mid("abcd", -1, 2) is "ab".
  if (start < 1) start = 1;
  const auto from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(length));
}

std::string Left(const std::string& text, int64_t count) {
  if (count <= 0) return {};
  return text.substr(0, static_cast<size_t>(count));
}

std::string Right(const std::string& text, int64_t count) {
  if (count <= 0) return {};
  const auto n = static_cast<size_t>(count);
  // Also keeps the subtraction below from wrapping when count exceeds the length.
  if (n >= text.size()) return text;
  return text.substr(text.size() - n);
}

// In "a,,c" field 2 is empty, and field 4, which does not exist, is empty too; CountFields tells
// the two apart.
std::string NthField(const std::string& text, const std::string& separator, int64_t index) {
  if (index < 1) return {};
  if (separator.empty()) return index == 1 ? text : std::string();
  size_t begin = 0;
  for (int64_t field = 1; field < index; ++field) {
    const size_t pos = text.find(separator, begin);
    if (pos == std::string::npos) return {};
    begin = pos + separator.size();
  }
  const size_t end = text.find(separator, begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A trailing separator adds an empty last field, so "a," has 2 fields. Empty text has none.
int64_t CountFields(const std::string& text, const std::string& separator) {
  if (text.empty()) return 0;
  if (separator.empty()) return 1;
  int64_t count = 1;
  size_t pos = 0;
  while ((pos = text.find(separator, pos)) != std::string::npos) {
    ++count;
    pos += separator.size();
  }
  return count;
}

double Val(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  if (i + 1 < n && text[i] == '&' && (text[i + 1] == 'h' || text[i + 1] == 'H')) {
    i += 2;
    uint64_t value = 0;
    while (i < n && std::isxdigit(static_cast<unsigned char>(text[i]))) {
      const char c = LowerChar(text[i]);
      // The value wraps at 64 bits, so beyond 16 significant digits only the last 16 count. "&HFF"
      // gives 15 * 16 + 15 = 255.
      value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      ++i;
    }
    return static_cast<double>(value);
  }
  const size_t begin = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
    ++i;
    digits = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      digits = true;
    }
  }
  // Covers empty text, a lone sign and a lone point, and ensures that text[begin] exists below.
  if (!digits) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is taken only if a digit follows, so "1e" reads as 1 and "-1.5e3x" as -1500.
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  // from_chars ignores the process locale: "." is the only decimal point.
  size_t first = begin;
  const bool negative = text[first] == '-';
  // from_chars rejects a leading plus, so the sign is skipped here and applied at the end. If the
  // number is out of range, from_chars leaves value at 0.
  if (text[first] == '+' || text[first] == '-') ++first;
  double value = 0;
  std::from_chars(text.data() + first, text.data() + i, value);
  return negative ? -value : value;
}

int64_t LeadingInteger(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulated as a negative number so that the smallest 64-bit value fits.
  int64_t value = 0;
  bool clamped = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (clamped) continue;
    // Division truncates towards zero, which makes this the exact limit. At -922337203685477580 a
    // further 8 still fits and gives INT64_MIN, while a 9 clamps.
    if (value < (INT64_MIN + digit) / 10) {
      clamped = true;
      value = INT64_MIN;
      continue;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  // INT64_MIN has no positive counterpart, so positive input that reaches it becomes INT64_MAX.
  if (value == INT64_MIN) return INT64_MAX;
  return -value;
}

// Negative values appear in two's complement, so -1 gives sixteen F digits; there are no leading
// zeros.
std::string HexDigits(int64_t value) {
  return Fmt("%llX", static_cast<unsigned long long>(value));
}

std::string LTrim(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  return text.substr(begin);
}

std::string RTrim(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string Trim(const std::string& text) {
  return LTrim(RTrim(text));
}

// The search goes on behind each match in the source text, so inserted text is never searched
// again and a replacement may contain find. "aaa" with "aa" replaced by "b" gives "ba".
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return text;
  std::string result;
  size_t begin = 0;
  size_t pos;
  while ((pos = text.find(find, begin)) != std::string::npos) {
    result.append(text, begin, pos - begin);
    result += replacement;
    begin = pos + find.size();
  }
  result.append(text, begin, std::string::npos);
  return result;
}

// Changes the first match only: replacing "-" by "+" in "a-b-c" gives "a+b-c".
std::string Replace(const std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return text;
  const size_t pos = text.find(find);
  if (pos == std::string::npos) return text;
  std::string result = text;
  result.replace(pos, find.size(), replacement);
  return result;
}

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string Lower(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = LowerChar(c);
  return result;
}

std::string ShortName(const std::string& name) {
  constexpr size_t kShown = 40;
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // Every byte but a continuation byte begins a character.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && characters++ == kShown) {
      // Reached at the first byte of character 41, so the cut never splits a multi-byte character.
      // A name of exactly 40 characters is returned whole.
      return name.substr(0, i) + "...";
    }
  }
  return name;
}

}  // namespace corvalis
