#include "core/model/rate_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/model/text.h"

namespace corvalis {

std::string RateText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";
  // A whole part of seven to nine digits is written in full.
  if (std::fabs(value) >= 1e6 && std::fabs(value) < 1e9) return Fmt("%.0f", value);
  // The decimal exponent of the value as six significant digits write it (999999.7 is 1.00000e+06).
  const std::string scientific = Fmt("%.5e", value);
  const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
  if (exponent < -4 || exponent >= 9) return Fmt("%.6g", value);
  std::string text = Fmt("%.*f", std::max(0, 5 - exponent), value);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

}  // namespace corvalis
