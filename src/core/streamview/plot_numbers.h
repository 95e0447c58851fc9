// Number texts of the data stream plots: readout patterns such as "#.000"
// and the plain labels of the time axes, always with "." as the decimal
// point; and the one guarded conversion of plot arithmetic to integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalis {

// `value` in a readout pattern: an optional leading "-", "#" for the whole
// part shown without a leading zero, "." and one "0" per decimal shown
// ("#.000" gives ".500" for 0.5, "1.000" for 1, "-.250" for -0.25). The value
// is rounded to the pattern's decimals; a negative value keeps its minus
// sign in every pattern, and a value that rounds to zero shows none. An
// infinite value gives "inf" or "-inf", NaN gives "nan".
std::string PatternText(double value, const std::string& pattern);

// Plain label of a value: at most six decimals, without trailing zeros and
// without a decimal point for a whole value (0.2, 1.5, 100, 1004.8).
std::string PlainNumberText(double value);

// `value` truncated toward zero, or nothing when it is not finite or lies
// beyond +-2^62 (no such value is ever turned into an integer).
std::optional<int64_t> TruncChecked(double value);

// `value` truncated toward zero into -limit .. limit: for pixel coordinates,
// where a point far outside the picture may stand anywhere out there. NaN gives 0.
int64_t TruncClamped(double value, int64_t limit);

}  // namespace corvalis
