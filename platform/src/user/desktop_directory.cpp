/*
 * Answers the path's length once copied, or the size needed with its terminator when buffer is
 * null or too small; 0 without a folder.
 */
#include <ceplatform/desktop.h>

#include "user/desktop_folder.h"

EXTERN_C DWORD WINAPI CeGetDesktopDirectory(LPSTR buffer, DWORD size) {
    ce::user::DesktopFolder* folder = ce::user::DesktopFolder::Get();
    if (!folder) return 0;
    const std::string& path = folder->Path();
    if (!buffer || size <= path.size()) return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}
