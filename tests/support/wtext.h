// Wide texts in test code that both builds compile: WCHAR is char16_t on the
// platform stand-in and wchar_t on Windows; TEXT("...") spells a literal of
// either.
#pragma once

#include <windows.h>

#include <string>

using WText = std::basic_string<WCHAR>;

// Every unit of a literal but its terminator, embedded NULs included:
// Units(TEXT("a\0b")) is three units long.
template <std::size_t N>
WText Units(const WCHAR (&text)[N]) {
    return WText(text, N - 1);
}
