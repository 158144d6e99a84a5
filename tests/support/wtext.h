// Wide texts in test code that both builds compile: WCHAR is char16_t on the
// platform stand-in and wchar_t on Windows; TEXT("...") spells a literal of
// either.
#pragma once

#include <windows.h>

#include <string>

using WText = std::basic_string<WCHAR>;
