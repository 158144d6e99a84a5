// Key and value names: the form they are compared in, and subkey paths.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace ce::registry {

// A name as the caller spelled it, and the form that names are compared in:
// every character upper-cased, so that names differing only in case match.
// Both are UTF-8.
struct Name {
    std::string text;
    std::string folded;
};

// Makes a Name; false when the text is not well-formed UTF-16 (an unpaired
// surrogate), which could not be stored without changing it.
bool MakeName(std::u16string_view text, Name& out);

// Splits a subkey path at its backslashes. Null and "" give no names, and
// trailing backslashes are ignored. A leading backslash or an empty name
// inside the path answers ERROR_BAD_PATHNAME, a name that is not well-formed
// UTF-16 ERROR_INVALID_PARAMETER.
LONG SplitPath(LPCWSTR path, std::vector<Name>& out);

} // namespace ce::registry
