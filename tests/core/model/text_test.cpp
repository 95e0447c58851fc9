/*
 * Checks the text helpers against tables of inputs and wanted results. Positions count from 1 and
 * 0 means not found; starts, lengths and field numbers outside the text give empty or shortened
 * results instead of failures. The number readers take the longest leading number and ignore what
 * follows it.
 */
#include "core/model/text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvalis {
namespace {

TEST(TextTest, PositionsAndPieces) {
  struct Case {
    int64_t got;
    int64_t want;
  };
  // A start position only skips text: from 3, the dash in "a-b-c" is still reported as 4. A start
  // of 0 acts as 1. Fields are separators plus one, so "a,,b," has 4, but an empty text has none.
  const Case cases[] = {
      {InStr("Device Address (DA)", "("), 16},
      {InStr("abc", "x"), 0},
      {InStr("", "x"), 0},
      {InStr(3, "a-b-c", "-"), 4},
      {InStr(9, "abc", "a"), 0},
      {InStr(0, "abc", "a"), 1},
      {InStrNoCase("0XFF", "x"), 2},
      {InStrRev("a-b-c", "-"), 4},
      {CountFields("", ","), 0},
      {CountFields("a", ","), 1},
      {CountFields("a,,b,", ","), 4},
      {CountFields("a - b - c", " - "), 3},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(TextTest, Substrings) {
  struct Case {
    std::string got;
    std::string want;
  };
  // ReplaceAll goes on behind each match, so "aaa" with "aa" to "b" gives "ba"; an empty search
  // text changes nothing. Replace changes the first match only.
  const Case cases[] = {
      {Mid("Register", 3), "gister"},
      {Mid("Register", 3, 2), "gi"},
      {Mid("Register", 8, 5), "r"},
      {Mid("Register", 9), ""},
      {Mid("Register", 0, 3), "Reg"},
      {Mid("Register", 2, 0), ""},
      {Left("0 - No", 1), "0"},
      {Left("abc", -1), ""},
      {Left("abc", 9), "abc"},
      {Right("00000000AB", 8), "000000AB"},
      {Right("ab", 5), "ab"},
      {Right("ab", 0), ""},
      {NthField("a,b,,c", ",", 2), "b"},
      {NthField("a,b,,c", ",", 3), ""},
      {NthField("a,b,,c", ",", 4), "c"},
      {NthField("a,b,,c", ",", 5), ""},
      {NthField("A12 - name", " - ", 1), "A12"},
      {NthField("abc", ",", 0), ""},
      {Trim(" \t x y \t"), "x y"},
      {LTrim("  x "), "x "},
      {RTrim("  x "), "  x"},
      {ReplaceAll("1.234.567", ".", ","), "1,234,567"},
      {ReplaceAll("aaa", "aa", "b"), "ba"},
      {ReplaceAll("abc", "", "x"), "abc"},
      {Replace("a.b.c", ".", ""), "ab.c"},
      {Upper("0xab-Cd"), "0XAB-CD"},
      {Lower("0XAB-Cd"), "0xab-cd"},
      {Fmt("%04X|%-3s|%d", 0xAB, "x", -5), "00AB|x  |-5"},
  };
  // The calls were made while the table was built, so a failure can name only the index of its
  // case.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(TextTest, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  };
  // An exponent without digits is left out, so "2e" is 2. The &h form is read as unsigned: eight F
  // digits give 4294967295, not -1.
  const Case cases[] = {
      {"", 0},    {"12", 12},         {"  7 - Seven", 7}, {"-3.5x", -3.5},
      {"+4", 4},  {".5", 0.5},        {"1e3Hz", 1000},    {"2e", 2},
      {"abc", 0}, {"-", 0},           {"&h1F", 31},       {"&HFFFFFFFF", 4294967295.0},
      {"1,5", 1}, {"12.5 kHz", 12.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.want) << '"' << c.text << '"';
}

TEST(TextTest, LeadingIntegerAndHexDigits) {
  struct Case {
    const char* text;
    int64_t want;
  };
  // Values beyond 64 bits stop at the nearest limit instead of wrapping. A sign must touch its
  // digits, so "- 5" is 0.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"15 - Broadcast", 15},
      {"  -7x", -7},
      {"\t 12", 12},
      {"+3", 3},
      {"1.9", 1},
      {"1e2", 1},
      {"&h10", 0},  // no hexadecimal form
      {"0x1F", 0},
      {"007", 7},
      {"- 5", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"99999999999999999999999 - huge", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"-99999999999999999999999", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.want) << '"' << c.text << '"';

  struct HexCase {
    int64_t value;
    const char* want;
  };
  // Negative values show their 64-bit two's complement, so -1 gives sixteen F digits; positive
  // ones are not padded.
  const HexCase hex[] = {
      {0, "0"}, {255, "FF"}, {0x105, "105"}, {-1, "FFFFFFFFFFFFFFFF"}, {INT64_MIN, "8000000000000000"},
  };
  for (const auto& c : hex) EXPECT_EQ(HexDigits(c.value), c.want) << c.value;
}

}  // namespace
}  // namespace corvalis
