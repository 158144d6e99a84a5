// UTF-8 <-> UTF-16 for test code.
#pragma once

#include <windows.h>

#include "platform/src/core/utf.h"

#include <string>

namespace qtp::test {

// Through the platform's own conversion.
inline std::u16string Wide(const std::string& text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(units, u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// For messages, through the platform's own conversion: an unpaired
// surrogate becomes U+FFFD.
inline std::string Narrow(const std::u16string& text) { return ce::ToUtf8(text); }

} // namespace qtp::test
