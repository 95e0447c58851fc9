#include "core/streamview/number_pattern.h"

#include <charconv>
#include <cmath>

namespace corvalis {

std::string ReadoutNumber(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (decimals < 0) decimals = 0;
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, decimals);
  if (error != std::errc()) return "nan";
  std::string text(buffer, end);
  // A zero before the point is not significant.
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  if (text == "0") text.clear();  // "#" with no decimals shows nothing for 0
  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !allZero) text.insert(0, "-");
  return text;
}

std::string LabelNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "nan";
  return std::string(buffer, end);
}

}  // namespace corvalis
