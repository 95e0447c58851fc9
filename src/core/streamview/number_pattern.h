// Number texts of the stream viewer's plots and readouts, the same in every
// locale (the decimal point is always "."), and the one guarded conversion of
// plot arithmetic to integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalis {

// The value rounded to `decimals` decimals in the readout pattern "#.00..": no
// digit before the decimal point when the magnitude is below 1 (0.5 -> ".500"),
// a minus sign only for a negative value that does not round to zero (-0.5 ->
// "-.500", -0.0001 -> ".000"). Infinite values read "inf" / "-inf", NaN "nan".
std::string ReadoutNumber(double value, int decimals);

// The plain decimal text of a value for axis labels: at most six decimals,
// without trailing zeros and without a decimal point for a whole value (20,
// -190, 0.5, 0.0625, 1004.8), never an exponent; a value that rounds to zero
// reads "0".
std::string LabelNumber(double value);

// `value` truncated toward zero, or nothing when it is not finite or lies
// beyond +-2^62 (no such value is ever turned into an integer).
std::optional<int64_t> TruncChecked(double value);

// `value` truncated toward zero into -limit .. limit: for pixel coordinates,
// where a point far outside the picture may stand anywhere out there. NaN gives 0.
int64_t TruncClamped(double value, int64_t limit);

}  // namespace corvalis
