#include "core/model/rate_text.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(RateText, SixSignificantDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {384, "384"},
      {44.1, "44.1"},
      {245.76, "245.76"},
      {235.20000000000002, "235.2"},
      // 12.288 MHz over the intervals 441, 7, 63 and 317 (x 0.002, in kHz).
      {12288000 * 0.002 / 441, "55.7279"},
      {12288000 * 0.002 / 441 / 8, "6.96599"},
      {12288000 * 0.002 / 7, "3510.86"},
      {12288000 * 0.002 / 63, "390.095"},
      {12288000 * 0.002 / 317, "77.5268"},
      {1.0 / 3, "0.333333"},
      {999999.7, "1000000"},
      {9.9999996, "10"},
      // A whole part up to nine digits stays whole.
      {1024000, "1024000"},
      {34359738.368, "34359738"},
      {999999999.4, "999999999"},
      // Beyond, and below 0.0001, an exponent keeps the text short.
      {999999999.7, "1000000000"},
      {1e9, "1e+09"},
      {8589934592000.0, "8.58993e+12"},
      {0.0001, "0.0001"},
      {0.000123456789, "0.000123457"},
      {0.0000123456789, "1.23457e-05"},
      {-3510.857142857, "-3510.86"},
      {-0.0000001, "-1e-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RateText(c.value), c.text) << c.value;
    EXPECT_LE(RateText(c.value).size(), 12u) << c.value;
  }
}

}  // namespace
}  // namespace corvalis
