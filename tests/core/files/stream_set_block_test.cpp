#include "core/files/stream_set_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

TEST(ParseIntegerLine, AcceptsDecimalIntegersOnly) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"", true, 0},
      {"   ", true, 0},
      {"12288000", true, 12288000},
      {" -3\t", true, -3},
      {"+7", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    int64_t value = -99;
    EXPECT_EQ(ParseIntegerLine(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(LineOutput, EndsEveryLineWithCrLfAndKeepsValuesOnOneLine) {
  LineOutput out;
  out.Line("plain");
  out.Line("");
  out.Int(-42);
  out.UInt(4294967295u);
  out.Line("two\r\nlines\rand\nmore");
  EXPECT_EQ(out.Text(), "plain\r\n\r\n-42\r\n4294967295\r\ntwo lines and more\r\n");
  EXPECT_EQ(out.LineCount(), 5);
}

TEST(FileHeaderLine, NamesTheProgramVersion) {
  EXPECT_EQ(FileHeaderLine("Event List"), "[DododOzer][Corvalis][Rev 1.2.21] Event List");
  EXPECT_EQ(FileHeaderLine("Stream Library"), "[DododOzer][Corvalis][Rev 1.2.21] Stream Library");
}

}  // namespace
}  // namespace corvalis
