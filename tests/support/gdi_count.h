// Live GDI objects and device contexts of this process, for tests that
// prove that drawing leaks nothing. The platform stand-in counts both. On
// Windows the object count is GetGuiResources's, which Wine does not
// implement (it answers 0 with ERROR_CALL_NOT_IMPLEMENTED), and there is no
// count of device contexts: there a balance holds trivially, a test checks
// an expected rise only where GdiObjectsCounted(), and its checks of the
// handles themselves (GetObjectType) carry it.
#pragma once

#include <windows.h>

#ifdef _WIN32
inline DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
inline DWORD GdiDcCount() { return 0; }
inline bool GdiObjectsCounted() {
    SetLastError(ERROR_SUCCESS);
    GdiObjectCount();
    return GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}
#else
#include <ceplatform/gdi.h>
inline DWORD GdiObjectCount() { return CeGdiObjectCount(); }
inline DWORD GdiDcCount() { return CeGdiDcCount(); }
inline bool GdiObjectsCounted() { return true; }
#endif
