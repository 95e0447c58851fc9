/*
 * Checks how plot values become text and whole numbers. Tables of value, pattern and expected text
 * drive PatternText and PlainNumberText, while the two truncating functions get single calls: one
 * returns no value for input that does not fit, the other a bounded number.
 */
#include "core/streamview/plot_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvalis {
namespace {

TEST(PlotNumbers, PatternsShowNoLeadingZeroAndRoundToTheirDecimals) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  // The digits after the point set the decimals, and a value that rounds to zero loses its sign:
  // -0.0002 prints .000. A minus in the pattern adds none: 6.0206 stays 6.021.
  const Case cases[] = {
      {1.0, "#.0000", "1.0000"},     {0.5, "#.000", ".500"},
      {0.0, "#.0000", ".0000"},      {1234.56789, "#.000", "1234.568"},
      {0.00049, "#.000", ".000"},    {0.9996, "#.000", "1.000"},
      {-6.0206, "-#.000", "-6.021"}, {6.0206, "-#.000", "6.021"},
      {0.0, "-#.000", ".000"},       {-0.0002, "-#.000", ".000"},
      {-0.25, "#.000", "-.250"},     {-22.0, "#.0000", "-22.0000"},
      {2.0, "#.00", "2.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PatternText(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  EXPECT_EQ(PatternText(-std::numeric_limits<double>::infinity(), "-#.000"), "-inf");
  EXPECT_EQ(PatternText(std::nan(""), "#.000"), "nan");
}

TEST(PlotNumbers, PlainLabelsDropTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0.0, "0"},      {0.2, "0.2"}, {4 * 0.00005 * 1000, "0.2"},
                        {1.5, "1.5"},    {100, "100"}, {1004.8, "1004.8"},
                        {-0.0, "0"},     {-1e-9, "0"}, {-22, "-22"},
                        {0.025, "0.025"}};
  for (const Case& c : cases) EXPECT_EQ(PlainNumberText(c.value), c.text) << c.value;
}

TEST(PlotNumbers, NoInfiniteOrNaNBecomesAnInteger) {
  EXPECT_FALSE(TruncChecked(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(TruncChecked(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(TruncChecked(std::nan("")));
  EXPECT_FALSE(TruncChecked(1e300));
  EXPECT_EQ(TruncChecked(-2.7), -2);
  EXPECT_EQ(TruncChecked(1004.8), 1004);
  // Past the limit the result stops at it with the sign kept, and NaN becomes 0.
  EXPECT_EQ(TruncClamped(1e300, 1000), 1000);
  EXPECT_EQ(TruncClamped(-std::numeric_limits<double>::infinity(), 1000), -1000);
  EXPECT_EQ(TruncClamped(std::nan(""), 1000), 0);
  EXPECT_EQ(TruncClamped(-3.9, 1000), -3);
}

}  // namespace
}  // namespace corvalis
