// Text helpers with 1-based positions, so that text rules read as they are
// written ("the first d - 2 characters", "the position of the first '('").
#pragma once

#include <cstdint>
#include <string>

namespace corvalis {

// printf-style formatting into a std::string.
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Position (1-based) of the first occurrence of `find` in `text` at or after
// position `start`; 0 when not found. An empty `find` gives `start` (when
// start is within text length + 1). start < 1 is treated as 1.
int64_t InStr(const std::string& text, const std::string& find);
int64_t InStr(int64_t start, const std::string& text, const std::string& find);
// As InStr, ignoring ASCII letter case.
int64_t InStrNoCase(const std::string& text, const std::string& find);
// Position of the last occurrence of `find`; 0 when not found.
int64_t InStrRev(const std::string& text, const std::string& find);

// Characters from position `start` (1-based) to the end / `length` of them.
// A start beyond the end gives ""; start < 1 is treated as 1.
std::string Mid(const std::string& text, int64_t start);
std::string Mid(const std::string& text, int64_t start, int64_t length);
// The first / last `count` characters (count <= 0 gives "").
std::string Left(const std::string& text, int64_t count);
std::string Right(const std::string& text, int64_t count);

// Field `index` (1-based) of `text` split at `separator`; "" when absent.
std::string NthField(const std::string& text, const std::string& separator, int64_t index);
// Number of fields of `text` split at `separator` ("" has 0, "a" has 1).
int64_t CountFields(const std::string& text, const std::string& separator);

// Leading number of a text: skips leading spaces, reads an optional sign,
// digits, an optional "." fraction and exponent; "&h"/"&H" reads hexadecimal.
// Stops at the first character that does not fit; "" or no digits give 0.
double Val(const std::string& text);

// The whole number that the decimal digits at the start of a text spell:
// skips leading spaces and tabs, reads an optional sign and the digits that
// follow, and stops at the first other character ("15 - Broadcast" gives 15,
// "1.9" gives 1, "1e2" gives 1). A text without leading digits gives 0; a
// value beyond 64 bits is clamped to the nearest 64-bit integer. The one
// reader of "the leading integer of a text" everywhere in the program.
int64_t LeadingInteger(const std::string& text);

// Upper-case hexadecimal digits of a value, without leading zeros ("0" for
// 0); a negative value shows its 64-bit two's complement.
std::string HexDigits(int64_t value);

// Removes spaces and tabs at both ends / at the left / at the right.
std::string Trim(const std::string& text);
std::string LTrim(const std::string& text);
std::string RTrim(const std::string& text);

// Replaces every occurrence of `find` (non-empty) by `replacement`.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
// Replaces the first occurrence only.
std::string Replace(const std::string& text, const std::string& find, const std::string& replacement);

// ASCII upper / lower case.
std::string Upper(const std::string& text);
std::string Lower(const std::string& text);

// A name as a message shows it: its first 40 characters, and "..." when it
// is longer (a UTF-8 character is never cut).
std::string ShortName(const std::string& name);

}  // namespace corvalis
