// The desktop directory that the windows of this process are seen through
// (CE_DESKTOP_DIR; see README.md), for the host programs. It is settled on
// the first use of a window service and kept for the life of the process.
#pragma once

#include "../windef.h"

// Writes the directory's path (UTF-8, terminated) and answers its length;
// when the buffer is too small, answers the size needed (terminator
// included) and writes nothing. 0 with the last error set when the desktop
// cannot be used.
EXTERN_C DWORD WINAPI CeGetDesktopDirectory(LPSTR buffer, DWORD size);
