// Counts summed or multiplied from values that may each reach the 64-bit
// limit, such as the repeat counts of a script's frames: kept in 128 bits,
// so that no sum of such products overflows.
#pragma once

#include <string>

namespace corvalis {

using WideCount = __int128;

// The count in decimal, with a leading "-" when negative.
inline std::string WideCountText(WideCount count) {
  const bool negative = count < 0;
  std::string digits;
  do {
    const auto digit = static_cast<int>(count % 10);
    digits += static_cast<char>('0' + (negative ? -digit : digit));
    count /= 10;
  } while (count != 0);
  if (negative) digits += '-';
  return {digits.rbegin(), digits.rend()};
}

}  // namespace corvalis
