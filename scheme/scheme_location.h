// Where the current colour scheme lives: the registry value that names the
// file, and the shape of file that the value promises.
#pragma once

#include "toolkit/wide_string.h"

#include <windows.h>

enum SchemeFileShape {
    // Named by "ColorScheme": document element `colorscheme`.
    ColorSchemeFile,
    // Named by "Scheme": document element `home`.
    HomeScreenFile,
};

// Reads the scheme file's path from HKEY_CURRENT_USER\ControlPanel\Home:
// "ColorScheme" when it holds text, else "Scheme". Answers false when no
// file can be named (a failed query); true with the path and its shape
// otherwise. A key that cannot be opened answers true with an empty path,
// which no load accepts.
bool ReadSchemeLocation(WideString& path, SchemeFileShape& shape);
