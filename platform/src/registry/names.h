// Key and value names: the form they are compared in, and subkey paths.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace ce::registry {

// The sizes that the registry takes, as the device's registry has them: a
// key name of 255 units, a tree 512 levels deep below its root, a value name
// of 16,383 units. Value data is bounded at 1 MB: far more than any setting
// needs, and every value is read whole into memory.
inline constexpr std::size_t kMaxKeyNameUnits = 255;
inline constexpr std::size_t kMaxKeyLevels = 512;
inline constexpr std::size_t kMaxValueNameUnits = 16383;
inline constexpr DWORD kMaxValueBytes = 1024 * 1024;

// A name as the caller spelled it, and the form that names are compared in:
// every unit upper-cased, so that names differing only in case match. Both
// in the stored form (StoredText).
struct Name {
    std::string text;
    std::string folded;
};

// Names are stored as UTF-8, a surrogate without its partner (which a
// Win32 name may hold) as the three bytes of its code, so that every name
// comes back unit for unit; NameText reads the stored form back.
std::string StoredText(std::u16string_view text);
std::u16string NameText(std::string_view stored);

Name MakeName(std::u16string_view text);

// Splits a subkey path at its backslashes. Null and "" give no names, and
// trailing backslashes are ignored. A leading backslash, an empty name
// inside the path or more names than the tree has levels answers
// ERROR_BAD_PATHNAME; a name that is longer than kMaxKeyNameUnits
// ERROR_INVALID_PARAMETER.
LONG SplitPath(LPCWSTR path, std::vector<Name>& out);

// A value name (null is the default value's, the empty name). False when it
// is longer than kMaxValueNameUnits.
bool MakeValueName(LPCWSTR text, Name& out);

} // namespace ce::registry
