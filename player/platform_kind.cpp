// The platform kind and the launch name that follows from it.
#include "player/player_control.h"

#include "contract/ce_compat.h"
#include "contract/player_commands.h"

#include <string.h>
#include <wchar.h>

namespace {

// 260 units, the size of the platform-type text's buffer.
const UINT PlatformTypeBufferBytes = 520;

// The platform-type text, or FALSE when the device does not answer.
BOOL QueryPlatformType(WCHAR* buffer) {
    return SystemParametersInfoW(SPI_GETPLATFORMTYPE, PlatformTypeBufferBytes, buffer, 0);
}

} // namespace

int GetPlatformKind() {
    WCHAR platformType[PlatformTypeBufferBytes / sizeof(WCHAR)];
    memset(platformType, 0, sizeof(platformType));

    // Zero-filled, so that a failed query reads as version 0 (kind -1).
    OSVERSIONINFOW version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExW(&version);

    if (version.dwMajorVersion == 3) {
        if (!QueryPlatformType(platformType)) return -1;
        if (_wcsicmp(platformType, TEXT("Palm PC2")) == 0) return 1;
        if (_wcsicmp(platformType, TEXT("PocketPC")) == 0) return 2;
        if (_wcsicmp(platformType, TEXT("SmartPhone")) == 0) return 3;
        return 99;
    }
    if (version.dwMajorVersion == 4) {
        if (!QueryPlatformType(platformType)) return -1;
        if (_wcsicmp(platformType, TEXT("SmartPhone")) == 0) return 4;
        return -1;
    }
    return -1;
}

LPCWSTR GetPlayerShellName() {
    static const WCHAR kind3Name[] = PLAYER_SHELL_NAME_KIND3;
    static const WCHAR otherName[] = PLAYER_SHELL_NAME;
    return GetPlatformKind() == 3 ? kind3Name : otherName;
}
