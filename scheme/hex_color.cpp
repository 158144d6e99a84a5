// Colour values of a scheme file: "#RRGGBB" into a COLORREF.
#include "scheme/color_scheme.h"

#include <wchar.h>

namespace {

// A through F in either case give 10 to 15. Any other unit counts by its low
// eight bits: an ASCII digit there gives its value, the rest 0.
DWORD HexDigitValue(WCHAR unit) {
    if (unit >= TEXT('A') && unit <= TEXT('F')) return unit - TEXT('A') + 10;
    if (unit >= TEXT('a') && unit <= TEXT('f')) return unit - TEXT('a') + 10;
    const unsigned low = unit & 0xFF;
    return low >= '0' && low <= '9' ? low - '0' : 0;
}

} // namespace

int ColorScheme::HexDigitsToInt(const WCHAR* digits, int count) {
    if (!digits || count <= 0) return 0;
    // Unsigned, so that a run longer than the 32 bits keeps only its last
    // eight digits instead of overflowing. The terminator counts as 0, as
    // any non-digit does, and so does every position after it, which is
    // never read.
    DWORD sum = 0;
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        ended = ended || digits[i] == 0;
        sum = sum * 16 + (ended ? 0 : HexDigitValue(digits[i]));
    }
    return static_cast<int>(sum);
}

int ColorScheme::ParseHexColor(const WCHAR* text, COLORREF& colour) {
    if (!text || wcslen(text) != 7) return 87;
    const int red = HexDigitsToInt(text + 1, 2);
    const int green = HexDigitsToInt(text + 3, 2);
    const int blue = HexDigitsToInt(text + 5, 2);
    colour = static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
    return 0;
}
