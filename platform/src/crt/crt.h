// Internal helpers of the wide run-time functions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ce::crt {

// White space as the run-time library sees it: the Unicode White_Space
// characters of the Basic Multilingual Plane (tab to carriage return, space,
// U+0085, no-break space, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000).
bool IsSpace(WCHAR unit);

// Value of a digit in radix up to 36: the decimal digits of every script
// that has a block of ten in the Basic Multilingual Plane, then a-z and A-Z
// for 10..35; -1 for anything else.
int DigitValue(WCHAR unit);

// 'A'..'Z' to 'a'..'z', nothing else.
inline WCHAR AsciiLower(WCHAR unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<WCHAR>(unit + (u'a' - u'A')) : unit;
}

} // namespace ce::crt
