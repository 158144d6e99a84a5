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

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

// Case is folded a UTF-16 unit at a time, as Wine compares names: letters
// beyond the BMP keep their case.
bool MakeName(std::u16string_view text, Name& out) {
    std::u16string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            folded.push_back(text[i]);
            folded.push_back(text[++i]);
            continue;
        }
        if (IsHigh(text[i]) || IsLow(text[i])) return false;
        char32_t upper = UpperCase(text[i]);
        folded.push_back(upper < 0x10000 ? static_cast<char16_t>(upper) : text[i]);
    }
    out.text = ToUtf8(text);
    out.folded = ToUtf8(folded);
    return true;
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
        Name name;
        if (!MakeName(part, name)) return ERROR_INVALID_PARAMETER;
        out.push_back(std::move(name));
        if (cut == std::u16string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(cut + 1);
    }
}

bool MakeValueName(LPCWSTR text, Name& out) {
    std::u16string_view name = text ? std::u16string_view(text) : std::u16string_view();
    return name.size() <= kMaxValueNameUnits && MakeName(name, out);
}

} // namespace ce::registry
