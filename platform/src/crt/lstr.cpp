// lstrcmpW, lstrcmpiW and lstrlenW.
//
// The comparisons follow the outline of the device's default word sort,
// simplified:
//   1. letters and digits by their alphabetic weight: punctuation and symbols
//      (by code) before digits, digits before letters, letters without regard
//      to case or accent (the Latin-1 letters weigh as their base letter,
//      the sharp s as "ss"),
//      then every other character by its code, case folded;
//   2. accents, a plain letter before its accented forms;
//   3. case, lower before upper (lstrcmpW only);
//   4. the hyphen and the apostrophe, which the first three levels skip
//      ("coop" < "co-op" < "cop");
//   5. the units themselves, case folded for lstrcmpiW, so two texts compare
//      equal only when they are the same (for lstrcmpiW: the same but for case).
// A null text is less than any other; two nulls are equal.
#include "crt.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Base letters and accents of U+00C0..U+00DE; U+00E0..U+00FE are their lower
// case forms. U+00D7 and U+00F7 are symbols (base 0).
constexpr char kLatin1Base[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyt";
constexpr std::uint8_t kLatin1Accent[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 5, 1, 2, 3, 5,
                                          9, 4, 1, 2, 3, 4, 5, 0, 9, 1, 2, 3, 5, 2, 10};
constexpr std::uint8_t kSharpSAccent = 11;

// Simple lower-case mapping for Latin, Greek, Cyrillic and full-width Latin.
WCHAR SimpleLower(WCHAR u) {
    if (u < 0x80) return ce::crt::AsciiLower(u);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<WCHAR>(u + 0x20);
    if (u == 0x178) return 0xFF;
    bool evenUpper = (u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177);
    bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
    if ((evenUpper && u % 2 == 0) || (oddUpper && u % 2 == 1)) return static_cast<WCHAR>(u + 1);
    if ((u >= 0x391 && u <= 0x3A9 && u != 0x3A2) || (u >= 0x410 && u <= 0x42F)) return static_cast<WCHAR>(u + 0x20);
    if (u >= 0x400 && u <= 0x40F) return static_cast<WCHAR>(u + 0x50);
    if (u >= 0xFF21 && u <= 0xFF3A) return static_cast<WCHAR>(u + 0x20);
    return u;
}

struct Weight {
    std::uint32_t primary;
    std::uint8_t accent;
    std::uint8_t upper;
};

enum : std::uint32_t { kSymbols = 0x100, kDigits = 0x1000, kLetters = 0x2000, kOthers = 0x10000 };

Weight WeightOf(WCHAR u) {
    WCHAR lower = SimpleLower(u);
    std::uint8_t upper = lower != u;
    if (lower >= u'0' && lower <= u'9') return {kDigits + (lower - u'0'), 0, 0};
    if (lower >= u'a' && lower <= u'z') return {kLetters + lower, 0, upper};
    if (lower == 0xFF) return {kLetters + u'y', 5, 0};
    if (lower >= 0xE0 && lower <= 0xFE && kLatin1Base[lower - 0xE0])
        return {kLetters + static_cast<std::uint32_t>(kLatin1Base[lower - 0xE0]), kLatin1Accent[lower - 0xE0], upper};
    if (lower < 0x80 || (lower >= 0xA0 && lower <= 0xBF) || lower == 0xD7 || lower == 0xF7)
        return {kSymbols + lower, 0, 0};
    return {kOthers + lower, 0, upper};
}

bool IsWordSortIgnorable(WCHAR u) { return u == u'-' || u == u'\''; }

struct SortKey {
    std::vector<Weight> weights;
    std::u16string ignorable;
    std::u16string units;
};

SortKey MakeSortKey(const WCHAR* text, bool ignoreCase) {
    SortKey key;
    for (; *text; ++text) {
        key.units.push_back(ignoreCase ? SimpleLower(*text) : *text);
        if (IsWordSortIgnorable(*text)) {
            key.ignorable.push_back(*text);
        } else if (*text == 0xDF) {
            // The sharp s weighs as "ss", told apart from it by its accent.
            key.weights.push_back({kLetters + u's', kSharpSAccent, 0});
            key.weights.push_back({kLetters + u's', 0, 0});
        } else {
            key.weights.push_back(WeightOf(*text));
        }
    }
    return key;
}

template <class Sequence, class Project>
int CompareLevel(const Sequence& a, const Sequence& b, Project project) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        auto x = project(a[i]);
        auto y = project(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Compare(LPCWSTR a, LPCWSTR b, bool ignoreCase) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    // The same units weigh the same at every level.
    if (std::u16string_view(a) == std::u16string_view(b)) return 0;
    SortKey x = MakeSortKey(a, ignoreCase);
    SortKey y = MakeSortKey(b, ignoreCase);
    auto same = [](auto v) { return v; };
    if (int r = CompareLevel(x.weights, y.weights, [](const Weight& w) { return w.primary; })) return r;
    if (int r = CompareLevel(x.weights, y.weights, [](const Weight& w) { return w.accent; })) return r;
    if (!ignoreCase)
        if (int r = CompareLevel(x.weights, y.weights, [](const Weight& w) { return w.upper; })) return r;
    if (int r = CompareLevel(x.ignorable, y.ignorable, same)) return r;
    return CompareLevel(x.units, y.units, same);
}

} // namespace

EXTERN_C int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return Compare(a, b, false); }

EXTERN_C int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return Compare(a, b, true); }

EXTERN_C int WINAPI lstrlenW(LPCWSTR text) { return text ? static_cast<int>(wcslen(text)) : 0; }
