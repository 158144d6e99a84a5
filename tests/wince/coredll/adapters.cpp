// The functions of the test coredll.dll that cannot be plain forwarders:
// where CE's documented behaviour differs from the desktop's that Wine
// implements, each adapter gives the CE answer on top of Wine's.
#include <windows.h>

namespace {

// The device that the tests' CE DLL runs on: a Smartphone with CE 4.20.
const WCHAR kPlatformType[] = L"SmartPhone";
const DWORD kCeMajor = 4;
const DWORD kCeMinor = 20;
const DWORD kPlatformWin32Ce = 3;

} // namespace

// CE: one call sets (3), resets (2) or pulses (1) an event.
EXTERN_C BOOL WINAPI CeEventModify(HANDLE event, DWORD function) {
    switch (function) {
    case 1: return PulseEvent(event);
    case 2: return ResetEvent(event);
    case 3: return SetEvent(event);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

// CE: with a null buffer the result is the address of the resource text.
EXTERN_C int WINAPI CeLoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int capacity) {
    if (buffer) return LoadStringW(module, id, buffer, capacity);
    const WCHAR* text = NULL;
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? static_cast<int>(reinterpret_cast<INT_PTR>(text)) : 0;
}

// CE: the access argument is reserved (0); the key is opened for every use.
EXTERN_C LONG WINAPI CeRegOpenKeyExW(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY key) {
    return RegOpenKeyExW(parent, name, options, KEY_ALL_ACCESS, key);
}

// CE: the source is a device context or a bitmap not selected into one.
EXTERN_C BOOL WINAPI CeTransparentImage(HDC destination, LONG x, LONG y, LONG width, LONG height, HANDLE source,
                                        LONG sourceX, LONG sourceY, LONG sourceWidth, LONG sourceHeight,
                                        COLORREF transparent) {
    if (GetObjectType(source) != OBJ_BITMAP) {
        return TransparentBlt(destination, x, y, width, height, static_cast<HDC>(source), sourceX, sourceY, sourceWidth,
                              sourceHeight, transparent);
    }
    HDC dc = CreateCompatibleDC(destination);
    if (!dc) return FALSE;
    HGDIOBJ replaced = SelectObject(dc, source);
    BOOL drawn = replaced && TransparentBlt(destination, x, y, width, height, dc, sourceX, sourceY, sourceWidth,
                                            sourceHeight, transparent);
    if (replaced) SelectObject(dc, replaced);
    DeleteDC(dc);
    return drawn;
}

// CE: the version is the CE kernel's, on the CE platform identifier.
EXTERN_C BOOL WINAPI CeGetVersionExW(OSVERSIONINFOW* version) {
    if (!version || version->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    version->dwMajorVersion = kCeMajor;
    version->dwMinorVersion = kCeMinor;
    version->dwBuildNumber = 0;
    version->dwPlatformId = kPlatformWin32Ce;
    version->szCSDVersion[0] = 0;
    return TRUE;
}

// CE: SPI_GETPLATFORMTYPE (257) answers the platform's name; the rest is
// the desktop's.
EXTERN_C BOOL WINAPI CeSystemParametersInfoW(UINT action, UINT size, PVOID value, UINT flags) {
    const UINT kGetPlatformType = 257;
    if (action != kGetPlatformType) return SystemParametersInfoW(action, size, value, flags);
    if (!value || size < sizeof(kPlatformType)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(value, kPlatformType, sizeof(kPlatformType));
    return TRUE;
}
