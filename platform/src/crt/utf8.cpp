// UTF-8 decoding for the ANSI code page, with the replacement rule of the
// Unicode standard: each maximal invalid subpart becomes one U+FFFD.
#include "crt.h"

namespace ce::crt {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct LeadByte {
    std::size_t length;   // bytes of the whole sequence; 0 for a byte that leads none
    unsigned char low;    // range of the second byte
    unsigned char high;
    char32_t bits;        // payload of the lead byte
};

LeadByte ClassifyLead(unsigned char c) {
    if (c < 0x80) return {1, 0, 0, c};
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF, c & 0x1Fu};
    if (c == 0xE0) return {3, 0xA0, 0xBF, c & 0x0Fu};
    if (c == 0xED) return {3, 0x80, 0x9F, c & 0x0Fu};  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF, c & 0x0Fu};
    if (c == 0xF0) return {4, 0x90, 0xBF, c & 0x07u};
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF, c & 0x07u};
    if (c == 0xF4) return {4, 0x80, 0x8F, c & 0x07u};  // nothing above U+10FFFF
    return {0, 0, 0, 0};
}

} // namespace

Utf8Step DecodeUtf8(std::string_view text) {
    LeadByte lead = ClassifyLead(static_cast<unsigned char>(text[0]));
    if (lead.length == 0) return {kReplacement, 1, false};
    char32_t cp = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i >= text.size()) return {kReplacement, i, false};
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char low = i == 1 ? lead.low : 0x80;
        unsigned char high = i == 1 ? lead.high : 0xBF;
        if (c < low || c > high) return {kReplacement, i, false};
        cp = (cp << 6) | (c & 0x3Fu);
    }
    return {cp, lead.length, true};
}

std::size_t EncodeUtf16(char32_t codePoint, char16_t units[2]) {
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 | (codePoint >> 10));
    units[1] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
    return 2;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    while (!text.empty()) {
        Utf8Step step = DecodeUtf8(text);
        char16_t units[2];
        out.append(units, EncodeUtf16(step.codePoint, units));
        text.remove_prefix(step.bytes);
    }
    return out;
}

} // namespace ce::crt
