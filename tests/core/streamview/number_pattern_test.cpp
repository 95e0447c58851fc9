/*
 * Checks how the viewer turns doubles into text and into integers. ReadoutNumber gives a fixed
 * count of decimals without a leading zero, LabelNumber gives the shortest plain decimal, and
 * TruncChecked and TruncClamped guard the step from double to integer.
 */
#include "core/streamview/number_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvalis {
namespace {

// The digit before the point appears when the rounded value needs it: 0.9996 carries over to
// 1.000. A value that rounds to zero loses its minus sign, so -0.0001 at two decimals reads .00.
TEST(NumberPattern, ReadoutNumbersShowOnlySignificantLeadingDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.5, 3, ".500"},     {-0.5, 3, "-.500"},       {-6.0205999, 3, "-6.021"}, {1.5836, 3, "1.584"},
      {12.0, 3, "12.000"},  {0.0, 2, ".00"},          {-0.0001, 2, ".00"},       {-200.0, 2, "-200.00"},
      {0.9996, 3, "1.000"}, {-12.0412, 3, "-12.041"}, {-inf, 3, "-inf"},         {inf, 2, "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadoutNumber(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(NumberPattern, LabelsAreTheShortestPlainDecimal) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {20, "20"},           {-190, "-190"}, {0.5, "0.5"}, {0.0625, "0.0625"}, {1500, "1500"},
      {1000000, "1000000"}, {0, "0"},       {-0.0, "0"},  {1.5, "1.5"},       {256, "256"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelNumber(c.value), c.text) << c.value;
}

// The viewer's readout patterns ("#.000", "-#.000", "#.0000", "#.00") are
// ReadoutNumber with the pattern's decimals.
TEST(NumberPattern, PatternsShowNoLeadingZeroAndRoundToTheirDecimals) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1.0, 4, "1.0000"},   {0.5, 3, ".500"},     {0.0, 4, ".0000"},      {1234.56789, 3, "1234.568"},
      {0.00049, 3, ".000"}, {0.9996, 3, "1.000"}, {-6.0206, 3, "-6.021"}, {6.0206, 3, "6.021"},
      {0.0, 3, ".000"},     {-0.0002, 3, ".000"}, {-0.25, 3, "-.250"},    {-22.0, 4, "-22.0000"},
      {2.0, 2, "2.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadoutNumber(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  EXPECT_EQ(ReadoutNumber(-std::numeric_limits<double>::infinity(), 3), "-inf");
  EXPECT_EQ(ReadoutNumber(std::nan(""), 3), "nan");
}

TEST(NumberPattern, PlainLabelsDropTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  // The product 4 * 0.00005 * 1000 is worked out in doubles and must still read 0.2. -1e-9 is too
  // small to show and must not leave a minus sign behind.
  const Case cases[] = {{0.0, "0"},      {0.2, "0.2"}, {4 * 0.00005 * 1000, "0.2"},
                        {1.5, "1.5"},    {100, "100"}, {1004.8, "1004.8"},
                        {-0.0, "0"},     {-1e-9, "0"}, {-22, "-22"},
                        {0.025, "0.025"}};
  for (const Case& c : cases) EXPECT_EQ(LabelNumber(c.value), c.text) << c.value;
}

// Casting a double that does not fit the integer type is undefined in C++, so the range is settled
// before the cast. TruncChecked then gives no value, while TruncClamped gives the limit with the
// input's sign, and 0 for NaN. Both cut toward zero: -3.9 becomes -3.
TEST(NumberPattern, NoInfiniteOrNaNBecomesAnInteger) {
  EXPECT_FALSE(TruncChecked(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(TruncChecked(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(TruncChecked(std::nan("")));
  EXPECT_FALSE(TruncChecked(1e300));
  EXPECT_EQ(TruncChecked(-2.7), -2);
  EXPECT_EQ(TruncChecked(1004.8), 1004);
  EXPECT_EQ(TruncClamped(1e300, 1000), 1000);
  EXPECT_EQ(TruncClamped(-std::numeric_limits<double>::infinity(), 1000), -1000);
  EXPECT_EQ(TruncClamped(std::nan(""), 1000), 0);
  EXPECT_EQ(TruncClamped(-3.9, 1000), -3);
}

}  // namespace
}  // namespace corvalis
