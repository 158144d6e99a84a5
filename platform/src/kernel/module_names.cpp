#include "kernel/module_names.h"

#include <algorithm>

namespace ce::kernel {

namespace {

char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

} // namespace

std::u16string CanonicalModuleName(std::u16string_view name) {
    std::u16string out(name);
    std::replace(out.begin(), out.end(), u'\\', u'/');
    std::u16string_view file = FileNameOf(out);
    // A trailing dot says "no extension" of a name that has none; after an
    // extension it stays part of the name (as Wine takes it).
    if (!file.empty() && file.back() == u'.') {
        if (file.find(u'.') == file.size() - 1) out.pop_back();
    } else if (!file.empty() && file.find(u'.') == std::u16string_view::npos)
        out += u".dll";
    return out;
}

bool HasDirectory(std::u16string_view name) { return name.find_first_of(u"/\\") != std::u16string_view::npos; }

std::u16string_view FileNameOf(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

} // namespace ce::kernel
