// Number texts of the stream viewer's plots and readouts, the same in every
// locale (the decimal point is always ".").
#pragma once

#include <cstdint>
#include <string>

namespace corvalis {

// The value rounded to `decimals` decimals in the readout pattern "#.00..": no
// digit before the decimal point when the magnitude is below 1 (0.5 -> ".500"),
// a minus sign only for a negative value that does not round to zero (-0.5 ->
// "-.500", -0.0001 -> ".000"). Infinite values read "inf" / "-inf", NaN "nan".
std::string ReadoutNumber(double value, int decimals);

// The shortest plain decimal text of a value: whole values without a decimal
// point (20, -190), others with the decimals needed (0.5, 0.0625), never an
// exponent.
std::string LabelNumber(double value);

}  // namespace corvalis
