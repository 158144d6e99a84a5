// UTF-8 <-> UTF-16 for test code.
#pragma once

#include <windows.h>

#ifndef _WIN32
#include "utf/conversion.h"
#endif

#include <string>

namespace qtp::test {

// Through the platform's own conversion.
inline std::basic_string<WCHAR> Wide(const std::string& text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::basic_string<WCHAR> wide(units, 0);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// For messages, through the platform's own conversion: an unpaired
// surrogate becomes U+FFFD.
inline std::string Narrow(const std::basic_string<WCHAR>& text) {
#ifdef _WIN32
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
#else
    return ce::ToUtf8(text);
#endif
}

} // namespace qtp::test
