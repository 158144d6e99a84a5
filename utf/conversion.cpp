/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Towards UTF-8, surrogate pairs
 * are joined and the result is written by PutUtf8. Towards UTF-16, DecodeUtf8 takes one sequence
 * off the front, checked against the ranges from ClassifyLead, and EncodeUtf16 writes its units.
 * Malformed input does not stop a conversion: U+FFFD takes its place and the loop goes on. No
 * state is kept between calls.
 */
#include "utf/conversion.h"

namespace ce {

namespace {

// Does not check cp, so the caller must keep surrogates out. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The second byte has a range of its own because, after some lead bytes, it decides whether the
// sequence is overlong, a surrogate or too large. Later bytes are always 80 to BF.
struct LeadByte {
    std::size_t length; // bytes of the whole sequence; 0 for a byte that leads none
    unsigned char low;  // range of the second byte
    unsigned char high;
    char32_t bits; // payload of the lead byte
};

// C0 and C1 could only begin overlong forms, so they lead nothing, like stray continuation bytes
// and F5 upwards. The E0 and F0 minimums bar overlong forms too. ED must be tested before the E1
// to EF range that contains it.
LeadByte ClassifyLead(unsigned char c) {
    if (c < 0x80) return {1, 0, 0, c};
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF, c & 0x1Fu};
    if (c == 0xE0) return {3, 0xA0, 0xBF, c & 0x0Fu};
    if (c == 0xED) return {3, 0x80, 0x9F, c & 0x0Fu}; // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF, c & 0x0Fu};
    if (c == 0xF0) return {4, 0x90, 0xBF, c & 0x07u};
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF, c & 0x07u};
    if (c == 0xF4) return {4, 0x80, 0x8F, c & 0x07u}; // nothing above U+10FFFF
    return {0, 0, 0, 0};
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            char32_t low = text[++i];
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            PutUtf8(out, kReplacement);
        } else {
            PutUtf8(out, u);
        }
    }
    return out;
}

// Uses the same pair test as ToUtf8, so npos means that ToUtf8 would replace nothing in this text.
std::size_t FindUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (u >= 0xD800 && u <= 0xDFFF)
            return i;
    }
    return std::u16string_view::npos;
}

std::string ToUtf8(const char16_t* text) {
    if (!text) return {};
    return ToUtf8(std::u16string_view(text, Utf16Length(text)));
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, and four bytes
    // yield two.
    out.reserve(text.size());
    while (!text.empty()) {
        Utf8Step step = DecodeUtf8(text);
        char16_t units[2];
        out.append(units, EncodeUtf16(step.codePoint, units));
        text.remove_prefix(step.bytes);
    }
    return out;
}

// Reads text[0] unchecked, hence the need for a non-empty text. For E2 82 41 the third byte fails,
// so 2 bytes are consumed and 41 is decoded next as a character of its own.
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

// Expects at most U+10FFFF, so that 10 bits remain for each half. U+1F600 leaves 0xF600, which
// splits into 0x3D and 0x200: D83D DE00.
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

std::size_t Utf16Length(const char16_t* text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace ce
