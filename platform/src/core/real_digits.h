// The decimal digits of a real, rounded half away from zero on its exact
// binary value, as the device's run-time and automation libraries write
// them.
#pragma once

#include <string>

namespace ce {

// `magnitude` is finite and not negative. Fixed: "ddd.ddd" with `decimals`
// digits after the point (none and no point for 0). Scientific: "d.ddd"
// with `decimals` digits after the point and the power of ten in `exponent`.
std::string FixedDigits(double magnitude, int decimals);
std::string ScientificDigits(double magnitude, int decimals, int& exponent);

// %g's form: `significant` digits (at least 1), scientific when the power
// of ten is below -4 or not below `significant`, the exponent as 'e' or 'E',
// a sign and at least `exponentDigits` digits. Zeros at the end of the
// fraction and a lone point are removed unless `keepZeros`; `point` keeps
// the point even with no digit after it.
std::string GeneralDigits(double magnitude, int significant, int exponentDigits, bool upper, bool keepZeros,
                          bool point);

// "e+07" for the power 7 with two digits.
std::string ExponentText(int exponent, int digits, bool upper);

} // namespace ce
