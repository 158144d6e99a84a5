// Reals as text for the wide formatter.
#include "crt/real_text.h"

#include "core/real_digits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ce::crt {

namespace {

// "1.#INF" and its kin, their characters after the point rounded at the
// precision as digits would be.
std::string NonFinite(double value, char type, int precision, bool alternate) {
    // The kind of NaN shows only in the bit pattern. Bit 51, the top bit of the fraction, marks a
    // quiet NaN; a negative quiet NaN with the other fraction bits clear is the indefinite one.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool quiet = bits & (std::uint64_t{1} << 51);
    const bool indefinite = std::signbit(value) && quiet && !(bits & ((std::uint64_t{1} << 51) - 1));
    const std::string tag = std::isinf(value) ? "#INF" : indefinite ? "#IND" : quiet ? "#QNAN" : "#SNAN";
    const bool general = type == 'g' || type == 'G';
    // For g the precision counts significant digits and the leading "1" is one of them, so one
    // fewer is kept after the point.
    const int kept = general ? (precision == 0 ? 1 : precision) - 1 : precision;
    // The padding guarantees a character at index kept, the one that decides the rounding, at any
    // precision.
    std::string fraction = tag + std::string(static_cast<std::size_t>(kept) + 1, '0');
    const char next = fraction[static_cast<std::size_t>(kept)];
    fraction.resize(static_cast<std::size_t>(kept));
    std::string text = "1";
    // Characters compare by code, so the letters of the tag round up and "#" does not. Infinity
    // with %.2f keeps "#I", sees "N" and becomes "1.#J"; with %.0f it sees "#" and stays "1".
    if (next >= '5') {
        if (fraction.empty())
            text = "2";
        else
            ++fraction.back();
    }
    if (general && !alternate)
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty() || alternate) text += "." + fraction;
    if (type == 'e' || type == 'E') text += ExponentText(0, 3, type == 'E');
    return text;
}

} // namespace

RealText FormatReal(double value, char type, int precision, bool alternate) {
    if (precision < 0) precision = 6;
    RealText result;
    // Taken from the sign bit rather than by comparing with zero, so -0.0 and negative NaNs count
    // as negative too. The digits are then made from the magnitude alone.
    result.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value)) {
        result.body = NonFinite(value, type, precision, alternate);
        return result;
    }
    int exponent = 0;
    switch (type) {
    case 'e':
    case 'E':
        result.body = ScientificDigits(magnitude, precision, exponent);
        // The point has to be added before the exponent is appended.
        if (alternate && precision == 0) result.body += '.';
        result.body += ExponentText(exponent, 3, type == 'E');
        break;
    case 'f':
        result.body = FixedDigits(magnitude, precision);
        if (alternate && precision == 0) result.body += '.';
        break;
    default:
        result.body = GeneralDigits(magnitude, precision == 0 ? 1 : precision, 3, type == 'G', alternate, alternate);
        break;
    }
    return result;
}

} // namespace ce::crt
