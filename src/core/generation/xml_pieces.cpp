/*
 * Appends numbers and escaped texts to a line owned by the caller, and reads numbers and words out
 * of string views. Numbers are formatted into a stack array and then copied to the line; the
 * hexadecimal forms share HexDigitsOf and differ in their padding. Nothing here clears the line,
 * so the order of calls is the order of the text.
 */
#include "core/generation/xml_pieces.h"

#include <charconv>
#include <climits>

#include "core/model/module1.h"

namespace corvalis::xml_pieces {

namespace {

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-case hexadecimal digits of the value's 64 bits, without leading
// zeros; `digits` has room for 16. Returns the count.
size_t HexDigitsOf(int64_t value, char* digits) {
  // The unsigned cast makes -1 sixteen "F" digits instead of a minus sign, which is also the
  // longest result. Zero gives the single digit "0".
  const auto result = std::to_chars(digits, digits + 16, static_cast<uint64_t>(value), 16);
  const auto count = static_cast<size_t>(result.ptr - digits);
  for (size_t k = 0; k < count; ++k) digits[k] = UpperAscii(digits[k]);
  return count;
}

}  // namespace

uint64_t ValueOf(std::string_view text) {
  if (text.empty()) return 0;
  size_t x = 0;
  while (x < text.size() && text[x] != 'x' && text[x] != 'X') ++x;
  if (x == text.size()) return IntegerConversion(text);
  const std::string_view digits = text.substr(x + 1);
  if (digits.size() <= 8) return HexPrefixValue(digits);
  // The cut lies eight digits from the right: "x123456789" gives low 0x23456789 and high 1.
  const uint64_t low = HexPrefixValue(digits.substr(digits.size() - 8));
  const uint64_t high = HexPrefixValue(digits.substr(0, digits.size() - 8));
  return high * 4294967296ULL + low;
}

void PutD(std::string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void PutU(std::string& out, uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void PutHex(std::string& out, int64_t value) {
  char digits[16];
  const size_t count = HexDigitsOf(value, digits);
  if (count % 2 != 0) out += '0';
  out.append(digits, count);
}

void PutHex16(std::string& out, int64_t value) {
  char digits[16];
  const size_t count = HexDigitsOf(value, digits);
  // 0x5 becomes "0005" and 0x45 "0045"; 0x345 takes the other branch and becomes "0345". Five
  // digits grow to six.
  if (count < 3) out.append(count % 2 != 0 ? "000" : "00");
  else if (count % 2 != 0) out += '0';
  out.append(digits, count);
}

void PutHex32(std::string& out, int64_t value) {
  char digits[16];
  const size_t count = HexDigitsOf(value, digits);
  if (count < 8) {
    out.append(8 - count, '0');
    out.append(digits, count);
  } else {
    // Drops the digits above the low 32 bits, so -1 gives "FFFFFFFF".
    out.append(digits + (count - 8), 8);
  }
}

void PutAttribute(std::string& out, std::string_view text) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view reference;
    switch (text[i]) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = "&gt;";
        break;
      case '"':
        reference = "&quot;";
        break;
      case '\r':
        reference = "&#13;";
        break;
      case '\n':
        reference = "&#10;";
        break;
      default:
        // Skips the appends below; plain characters wait and are copied as one run before the next
        // reference or at the end.
        continue;
    }
    out.append(text.substr(from, i - from));
    out.append(reference);
    from = i + 1;
  }
  out.append(text.substr(from));
}

void PutComment(std::string& out, std::string_view text) {
  size_t from = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '-' && text[i - 1] == '-') {
      out.append(text.substr(from, i - from));
      out += ' ';
      // The second hyphen opens the next run and is compared again with its successor, so "---"
      // becomes "- - -".
      from = i;
    }
  }
  out.append(text.substr(from));
}

bool HasWordNoCase(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  // Adding on the left avoids an unsigned subtraction that would wrap when the text is shorter
  // than the word.
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (IsWordNoCase(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

bool IsWordNoCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    if (UpperAscii(text[k]) != word[k]) return false;
  }
  return true;
}

}  // namespace corvalis::xml_pieces
