/*
 * Converts text by decoding one code point at a time and encoding it again with PutUtf8 or
 * PutUtf16. The decoders do the checking; the two Put helpers rely on a code point up to 0x10FFFF
 * that is no surrogate. Malformed input does not fail a call: kReplacement takes its place and
 * decoding resumes at the next unit or byte.
 */
#include "utf.h"

namespace ce {

namespace {

// U+20AC takes the three-byte branch and gives E2 82 AC.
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

// U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
void PutUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound, as each unit gives at least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // A high surrogate at the end of the text fails the length test before the next unit is
        // read, and is replaced below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            char32_t low = text[++i];
            PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            PutUtf8(out, kReplacement);
        } else {
            PutUtf8(out, u);
        }
    }
    return out;
}

std::string ToUtf8(const char16_t* text) {
    if (!text) return {};
    return ToUtf8(std::u16string_view(text, Utf16Length(text)));
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no byte gives more than one unit, and four bytes give at most
    // two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // All continuation bytes must lie inside the text before the loop reads them.
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point for each number of continuation bytes, to refuse overlong forms: C0
        // 80 decodes to 0, below 0x80.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Skips only the lead byte, so a text ending in the cut sequence E2 82 gives two
            // replacements.
            ++i;
            continue;
        }
        PutUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

std::size_t Utf16Length(const char16_t* text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace ce
