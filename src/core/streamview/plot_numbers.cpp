/*
 * Formats plot numbers by a readout pattern or as plain labels, and cuts doubles down to bounded
 * integers. NaN and infinity are answered before any digits are made, and the integer functions
 * test the range before they cast.
 */
#include "core/streamview/plot_numbers.h"

#include <cmath>
#include <cstdio>

namespace corvalis {

namespace {

std::string Fixed(double value, int decimals) {
  char buffer[400];
  // snprintf ends the text within the buffer even when a pattern asks for more decimals than fit.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

bool AllZeroDigits(const std::string& text) {
  for (char ch : text)
    if (ch >= '1' && ch <= '9') return false;
  return true;
}

}  // namespace

std::string PatternText(double value, const std::string& pattern) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const auto point = pattern.find('.');
  int decimals = 0;
  // Counting stops at the first character that is not "0", so "#.000" gives 3 and "#" gives 0.
  if (point != std::string::npos)
    for (size_t i = point + 1; i < pattern.size() && pattern[i] == '0'; ++i) ++decimals;
  std::string digits = Fixed(std::fabs(value), decimals);
  // The sign is decided on the rounded digits: -0.001 under "#.00" becomes "0.00" and loses its
  // minus.
  const bool negative = value < 0 && !AllZeroDigits(digits);
  // The size test keeps a lone "0", so a zero under "#" still shows a digit.
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == '.' || decimals == 0)) digits.erase(0, 1);
  return negative ? "-" + digits : digits;
}

std::string PlainNumberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text = Fixed(value, 6);
  const auto point = text.find('.');
  if (point != std::string::npos) {
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) --end;
    text.erase(end);
  }
  // A small negative that rounds to zero would otherwise keep its sign.
  if (text == "-0") text = "0";
  return text;
}

std::optional<int64_t> TruncChecked(double value) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (!std::isfinite(value) || value > kLimit || value < -kLimit) return std::nullopt;
  return static_cast<int64_t>(value);
}

int64_t TruncClamped(double value, int64_t limit) {
  if (std::isnan(value)) return 0;
  const double l = static_cast<double>(limit);
  // Comparing as doubles first keeps the cast below within range.
  if (value >= l) return limit;
  if (value <= -l) return -limit;
  return static_cast<int64_t>(value);
}

}  // namespace corvalis
