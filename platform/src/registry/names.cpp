#include "registry/names.h"

#include "utf/conversion.h"

#include <clocale>
#include <cwctype>

namespace ce::registry {

namespace {

// Upper case of one character, from the C library's Unicode tables (the
// C.UTF-8 locale, whatever locale the process has chosen); ASCII only where
// that locale is missing.
char32_t UpperCase(char32_t c) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (unicode) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
    return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
}

} // namespace

std::string StoredText(std::u16string_view text) {
    // After an unpaired unit the rest is judged on its own: a low unit that
    // starts it follows no high one, just as in the whole text.
    std::string out;
    for (std::size_t i; (i = FindUnpairedSurrogate(text)) != std::u16string_view::npos; text.remove_prefix(i + 1)) {
        out += ToUtf8(text.substr(0, i));
        const char16_t u = text[i];
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out + ToUtf8(text);
}

std::u16string NameText(std::string_view stored) {
    std::u16string out;
    while (!stored.empty()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stored[i]); };
        if (stored.size() >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF && (byte(2) & 0xC0) == 0x80) {
            out += static_cast<char16_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
            stored.remove_prefix(3);
            continue;
        }
        Utf8Step step = DecodeUtf8(stored);
        char16_t units[2];
        out.append(units, EncodeUtf16(step.codePoint, units));
        stored.remove_prefix(step.bytes);
    }
    return out;
}

// Case is folded a UTF-16 unit at a time, as Wine compares names: letters
// beyond the BMP keep their case, and so does a surrogate without its
// partner, which a name may hold as Wine's do.
Name MakeName(std::u16string_view text) {
    std::u16string folded;
    folded.reserve(text.size());
    for (char16_t unit : text) {
        char32_t upper = IsSurrogate(unit) ? unit : UpperCase(unit);
        folded.push_back(upper < 0x10000 ? static_cast<char16_t>(upper) : unit);
    }
    return Name{StoredText(text), StoredText(folded)};
}

LONG SplitPath(LPCWSTR path, std::vector<Name>& out) {
    out.clear();
    if (!path) return ERROR_SUCCESS;
    std::u16string_view rest(path);
    if (!rest.empty() && rest.front() == u'\\') return ERROR_BAD_PATHNAME;
    while (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
    if (rest.empty()) return ERROR_SUCCESS;
    for (;;) {
        std::size_t cut = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, cut);
        if (part.empty() || out.size() == kMaxKeyLevels) return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameUnits) return ERROR_INVALID_PARAMETER;
        out.push_back(MakeName(part));
        if (cut == std::u16string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(cut + 1);
    }
}

bool MakeValueName(LPCWSTR text, Name& out) {
    std::u16string_view name = text ? std::u16string_view(text) : std::u16string_view();
    if (name.size() > kMaxValueNameUnits) return false;
    out = MakeName(name);
    return true;
}

} // namespace ce::registry
