// UTF-16 text of the platform as UTF-8 for the terminal; an unpaired
// surrogate becomes U+FFFD.
#pragma once

#include <windows.h>

#include <string>

// Reads up to the terminating null, so the text must be neither null nor unterminated.
inline std::string Utf8(const WCHAR* text) {
    std::string narrow;
    for (; *text; ++text) {
        char32_t c = *text;
        // Looking one unit ahead stays in bounds: at worst it reads the terminator, which is no
        // low surrogate. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the increment
        // consumes the second unit.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++text - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC.
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow += static_cast<char>(0xF0 | (c >> 18));
            narrow += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}
