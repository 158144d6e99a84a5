// UTF-16 <-> UTF-8 conversion used by every service that talks to Linux.
#pragma once

#include <string>
#include <string_view>

namespace ce {

// Converts UTF-16 text to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// A null pointer gives the empty string.
std::string ToUtf8(const char16_t* text);
// Converts UTF-8 text to UTF-16; malformed sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

// Length of a null-terminated UTF-16 text (0 for null).
std::size_t Utf16Length(const char16_t* text);

} // namespace ce
