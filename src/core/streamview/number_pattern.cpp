/*
 * Formats doubles as text that does not depend on the locale and cuts doubles down to bounded
 * integers. Both text functions deal with NaN and infinity first, take fixed-notation digits from
 * one helper and then trim them. Both integer functions test the range before the cast, because
 * casting a double that does not fit is undefined.
 */
#include "core/streamview/number_pattern.h"

#include <charconv>
#include <cmath>

namespace corvalis {

namespace {

// `value` with `decimals` decimals, rounded; "." is the decimal point in every locale.
std::string Fixed(double value, int decimals) {
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // The largest double has 309 digits before the point, so the buffer runs out only at around 90
  // decimals.
  if (error != std::errc()) return "nan";
  return std::string(buffer, end);
}

}  // namespace

std::string ReadoutNumber(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (decimals < 0) decimals = 0;
  // The magnitude is formatted without its sign, since only the rounded digits show whether a
  // minus belongs there.
  std::string text = Fixed(std::fabs(value), decimals);
  // A zero before the point is not significant.
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  if (text == "0") text.clear();  // "#" with no decimals shows nothing for 0
  // An empty text counts as zero too, so -0.4 with no decimals gives "" and not "-".
  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !allZero) text.insert(0, "-");
  return text;
}

std::string LabelNumber(double value) {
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
  // A tiny negative such as -0.0000001 is trimmed from "-0.000000" to "-0".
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
  if (value >= l) return limit;
  if (value <= -l) return -limit;
  return static_cast<int64_t>(value);
}

}  // namespace corvalis
