// How the loader reads a module name.
#pragma once

#include <string>
#include <string_view>

namespace ce::kernel {

// The name with '\' turned into '/', and ".dll" appended when its file name
// has no extension; a trailing '.' says "no extension" and is dropped.
std::u16string CanonicalModuleName(std::u16string_view name);

// Whether the name names a directory too, not just a file.
bool HasDirectory(std::u16string_view name);

// The part after the last '/'.
std::u16string_view FileNameOf(std::u16string_view path);

// Module names compare without regard to the case of ASCII letters; other
// characters must match exactly.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace ce::kernel
