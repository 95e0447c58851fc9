// The one text form of the rates that the read-outs show.
#pragma once

#include <string>

namespace corvalis {

// A rate (kHz, kBps, data bytes per frame) as every read-out shows it: six significant digits,
// the trailing zeros of the fraction dropped and no point for a whole value (384, 44.1, 6.96599,
// 3510.86). A whole part of seven to nine digits is written in full, rounded to a whole number
// (1024000); below 0.0001 and from 10^9 up the value takes an exponent (1.5e-05, 1.23457e+09), so
// that the text never passes twelve characters. Zero reads "0".
std::string RateText(double value);

}  // namespace corvalis
