// Numbers written as text, read the way the automation conversions read them
// in the en-US locale: decimal point '.', thousands separator ',', currency
// symbol '$'.
#pragma once

#include <oleauto.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ce::oleaut {

// A number read from text, before it is fitted to a type.
struct ParsedNumber {
    bool negative = false;
    // Written in hexadecimal ("&H1F") or octal ("&O17"): an integer whose bits are `bits`.
    bool radix = false;
    std::uint64_t bits = 0;
    // Otherwise the value is `digits` (decimal, no leading or trailing
    // zeros; empty for zero) times ten to the power `exponent`.
    std::string digits;
    std::int64_t exponent = 0;
};

// Reads `text`, which ends at its end or at its first 0 unit. Around the
// number: white space, one sign in front or behind, or parentheses for a
// negative number, and a currency symbol in front. The number: decimal
// digits with thousands separators after the first digit, a fraction and an
// exponent ("1,234.5e-3"), or "&H" with hexadecimal or "&O" with octal
// digits. S_OK; DISP_E_TYPEMISMATCH when the text is anything else;
// DISP_E_OVERFLOW for hexadecimal or octal digits beyond 64 bits.
HRESULT ParseNumber(std::u16string_view text, ParsedNumber& number);

// The magnitude of a decimal number rounded to an integer, half to even.
// False when it is 2^64 or more.
bool RoundMagnitude(const ParsedNumber& number, std::uint64_t& magnitude);

// The magnitude of a decimal number as the nearest double. False when it is
// beyond the range of doubles; magnitudes below it become 0.
bool MagnitudeToDouble(const ParsedNumber& number, double& magnitude);

} // namespace ce::oleaut
