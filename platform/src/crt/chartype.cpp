// Character classes used by the number parsers.
#include "crt.h"

#include <algorithm>
#include <iterator>

namespace ce::crt {

namespace {

// The digit zero of every decimal script of the Basic Multilingual Plane,
// in ascending order; each is followed by its digits one to nine.
constexpr WCHAR kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

} // namespace

bool IsSpace(WCHAR unit) {
    if (unit == 0x20 || (unit >= 0x09 && unit <= 0x0D)) return true;
    if (unit < 0x85) return false;
    return unit == 0x85 || unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

int DigitValue(WCHAR unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
    // The last zero not above the unit; the unit is its digit when within ten.
    const WCHAR* after = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), unit);
    if (after == std::begin(kDigitZeros)) return -1;
    int offset = unit - *(after - 1);
    return offset < 10 ? offset : -1;
}

} // namespace ce::crt
