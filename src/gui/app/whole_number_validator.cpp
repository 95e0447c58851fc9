#include "gui/app/whole_number_validator.h"

#include <cstdint>
#include <limits>

namespace corvalis {

QValidator::State WholeNumberValidator::validate(QString& input, int&) const {
  if (input.isEmpty()) return Intermediate;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  for (const QChar c : input) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    const auto digit = static_cast<uint64_t>(c.unicode() - u'0');
    if (value > (kMax - digit) / 10) return Invalid;  // beyond the largest value
    value = value * 10 + digit;
  }
  return Acceptable;
}

}  // namespace corvalis
