// Decimal digits of reals, rounded by hand on the exact expansion: the
// library's own rounding sends halves to even.
#include "core/real_digits.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace ce {

namespace {

// Every digit of a double's exact expansion fits in this many places.
constexpr int kExact = 1100;

std::string Exact(double magnitude, std::chars_format format) {
    std::vector<char> buffer(kExact + 400);
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format, kExact);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// Rounds the digit string "ddd.ddd" (only digits and one point) at `keep`
// digits after the point, halves away from zero; the result may grow a digit
// in front ("9.96" at 1 gives "10.0").
std::string RoundAt(const std::string& exact, int keep) {
    const std::size_t point = exact.find('.');
    std::string whole = exact.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : exact.substr(point + 1);
    const bool up = static_cast<int>(fraction.size()) > keep && fraction[static_cast<std::size_t>(keep)] >= '5';
    fraction.resize(static_cast<std::size_t>(keep), '0');
    std::string digits = whole + fraction;
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const std::size_t wholeLength = digits.size() - static_cast<std::size_t>(keep);
    return keep > 0 ? digits.substr(0, wholeLength) + "." + digits.substr(wholeLength) : digits;
}

// The exact expansion in scientific form: "d.ddd" and its power of ten.
struct Expansion {
    std::string mantissa;
    int exponent = 0;
};

Expansion ExactScientific(double magnitude) {
    const std::string exact = Exact(magnitude, std::chars_format::scientific);
    const std::size_t e = exact.find('e');
    if (e == std::string::npos) return {exact, 0};
    return {exact.substr(0, e), std::atoi(exact.c_str() + e + 1)};
}

// The same digits as "ddd.ddd", the form that RoundAt takes.
std::string FixedForm(const Expansion& exact) {
    std::string digits = exact.mantissa;
    if (digits.size() > 1 && digits[1] == '.') digits.erase(1, 1);
    if (exact.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exact.exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(exact.exponent) + 1;
    if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ScientificOf(const Expansion& exact, double magnitude, int decimals, int& exponent) {
    exponent = exact.exponent;
    std::string rounded = RoundAt(exact.mantissa, decimals);
    if (rounded.find('.') == 2 || rounded.size() == 2) {
        // 9.99 rounded up to 10.0: the carry left only zeros behind the 1.
        ++exponent;
        rounded = "1" + (decimals > 0 ? "." + std::string(static_cast<std::size_t>(decimals), '0') : "");
    }
    if (magnitude == 0) exponent = 0;
    return rounded;
}

} // namespace

std::string FixedDigits(double magnitude, int decimals) {
    return RoundAt(Exact(magnitude, std::chars_format::fixed), decimals);
}

std::string ScientificDigits(double magnitude, int decimals, int& exponent) {
    return ScientificOf(ExactScientific(magnitude), magnitude, decimals, exponent);
}

std::string ExponentText(int exponent, int digits, bool upper) {
    std::string number = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(number.size()) < digits) number.insert(number.begin(), '0');
    return std::string(upper ? "E" : "e") + (exponent < 0 ? "-" : "+") + number;
}

std::string GeneralDigits(double magnitude, int significant, int exponentDigits, bool upper, bool keepZeros,
                          bool point) {
    if (significant < 1) significant = 1;
    // One expansion for both forms: the rounded power of ten chooses.
    const Expansion exact = ExactScientific(magnitude);
    int exponent = 0;
    std::string mantissa = ScientificOf(exact, magnitude, significant - 1, exponent);
    std::string text, tail;
    if (exponent < -4 || exponent >= significant) {
        text = mantissa;
        tail = ExponentText(exponent, exponentDigits, upper);
    } else {
        text = RoundAt(FixedForm(exact), significant - 1 - exponent);
    }
    if (!keepZeros && text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (point && text.find('.') == std::string::npos) text += '.';
    return text + tail;
}

} // namespace ce
