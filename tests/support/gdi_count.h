// Live GDI objects and device contexts of this process, for tests that
// prove that drawing leaks nothing. The platform stand-in counts both. On
// Windows the object count is GetGuiResources's, which Wine does not
// implement (it answers 0), and there is no count of device contexts: there
// the balance holds trivially and the tests' other checks carry them.
#pragma once

#include <windows.h>

#ifdef _WIN32
inline DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
inline DWORD GdiDcCount() { return 0; }
#else
#include <ceplatform/gdi.h>
inline DWORD GdiObjectCount() { return CeGdiObjectCount(); }
inline DWORD GdiDcCount() { return CeGdiDcCount(); }
#endif
