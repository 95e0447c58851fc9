#include "core/streamview/number_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvalis {
namespace {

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

}  // namespace
}  // namespace corvalis
