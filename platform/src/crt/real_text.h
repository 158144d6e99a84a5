// The text of a real for the formatter's %e, %E, %f, %g and %G, as the
// device run-time library writes it: exponents of at least three digits,
// halves rounded away from zero on the exact binary value, and the
// non-finite values spelt 1.#INF, 1.#QNAN, 1.#SNAN and 1.#IND, rounded at
// the precision as if they were digits.
#pragma once

#include <string>

namespace ce::crt {

struct RealText {
    bool negative = false;
    std::string body; // without the sign
};

// `type` is one of e E f g G; `precision` below 0 means the default of 6.
// `alternate` (the # flag) keeps the decimal point and, for g, the zeros.
RealText FormatReal(double value, char type, int precision, bool alternate);

} // namespace ce::crt
