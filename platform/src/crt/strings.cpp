// Length, comparison, search and copy of 16-bit texts.
#include "crt.h"

#include <cerrno>

namespace {

const WCHAR kEmpty[1] = {0};

const WCHAR* OrEmpty(const WCHAR* text) { return text ? text : kEmpty; }

} // namespace

size_t wcslen(const WCHAR* text) {
    if (!text) return 0;
    const WCHAR* end = text;
    while (*end) ++end;
    return static_cast<size_t>(end - text);
}

// A null text compares as an empty one, so null equals "". The order is by unsigned 16-bit unit,
// without regard to language.
int wcscmp(const WCHAR* a, const WCHAR* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    while (*a && *a == *b) ++a, ++b;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// Unlike wcscmp, a null text is an error here and not an empty text. Otherwise the result is the
// difference of the first folded units that differ, so only its sign should be relied on.
int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) {
        errno = EINVAL;
        return _NLSCMPERROR;
    }
    WCHAR x, y;
    do {
        x = ce::crt::AsciiLower(*a++);
        y = ce::crt::AsciiLower(*b++);
    } while (x && x == y);
    return static_cast<int>(x) - static_cast<int>(y);
}

// Tries each start in turn. The end of the needle is tested before the end of the haystack, so an
// empty or null needle matches at once, even in an empty haystack.
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle) {
    if (!haystack) return nullptr;
    needle = OrEmpty(needle);
    for (;; ++haystack) {
        const WCHAR* h = haystack;
        const WCHAR* n = needle;
        while (*n && *h == *n) ++h, ++n;
        if (!*n) return haystack;
        if (!*haystack) return nullptr;
    }
}

WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(haystack), needle));
}

const WCHAR* wcschr(const WCHAR* text, WCHAR unit) {
    if (!text) return nullptr;
    for (;; ++text) {
        // Compared before the test for the end, so a search for 0 finds the terminator.
        if (*text == unit) return text;
        if (!*text) return nullptr;
    }
}

WCHAR* wcschr(WCHAR* text, WCHAR unit) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), unit)); }

// A null source leaves an empty text. The destination must have room for the source and its
// terminator.
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
    if (!destination) return nullptr;
    source = OrEmpty(source);
    WCHAR* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

// Writes exactly count units: "abc" with count 5 gives a, b, c, 0, 0. With count 3 or less no
// terminator is written, and the caller has to add one.
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count) {
    if (!destination) return nullptr;
    source = OrEmpty(source);
    size_t i = 0;
    for (; i < count && source[i]; ++i) destination[i] = source[i];
    for (; i < count; ++i) destination[i] = 0;
    return destination;
}
