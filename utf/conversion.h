// UTF-16 <-> UTF-8 conversion: what every service of the platform stand-in
// uses to talk to Linux, and the resource compiler and the host programs to
// read and write UTF-8 files.
#pragma once

#include <string>
#include <string_view>

namespace ce {

// Whether a UTF-16 unit (or a code point) is a surrogate, high or low.
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Converts UTF-16 text to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// The index of the first surrogate unit without its partner (a high one not
// followed by a low one, or a low one not after a high one); npos for none.
std::size_t FindUnpairedSurrogate(std::u16string_view text);
// A null pointer gives the empty string.
std::string ToUtf8(const char16_t* text);
// Converts UTF-8 text to UTF-16; each invalid subpart becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);

// Length of a null-terminated UTF-16 text (0 for null).
std::size_t Utf16Length(const char16_t* text);

// Result of decoding one UTF-8 sequence.
struct Utf8Step {
    char32_t codePoint; // U+FFFD when invalid
    std::size_t bytes;  // bytes consumed (at least 1)
    bool valid;
};

// Decodes the sequence at the start of text (not empty). An invalid sequence
// consumes its maximal subpart: the bytes that begin a well-formed sequence
// but end before it is complete, or one byte.
Utf8Step DecodeUtf8(std::string_view text);

// Writes a code point as one or two UTF-16 units; answers how many.
std::size_t EncodeUtf16(char32_t codePoint, char16_t units[2]);

} // namespace ce
