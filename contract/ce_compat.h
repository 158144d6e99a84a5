// The few places where desktop Win32, which the Windows build compiles
// against, differs from Windows CE, which the module is written for. A
// Windows CE compiler defines _WIN32 as well, and _WIN32_WCE besides: the
// desktop's renames are for the desktop only.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <msxml2.h>

#if defined(_WIN32) && !defined(_WIN32_WCE)
// Windows CE's transparent blit is desktop Win32's TransparentBlt.
#define TransparentImage TransparentBlt

// The desktop DOM header renames the document class to a version whose
// identifier its import library does not carry; the class identifier that
// the module asks for is there under its own name.
#undef CLSID_DOMDocument
EXTERN_C const CLSID CLSID_DOMDocument;

// Windows CE's query of the device's platform type ("SmartPhone", ...),
// which desktop Win32 does not define (and answers FALSE to).
#ifndef SPI_GETPLATFORMTYPE
#define SPI_GETPLATFORMTYPE 257
#endif
#endif

// The access that RegOpenKeyExW is given to read a key's values. Windows CE
// reserves the argument, which must be 0 (and so does the Linux platform);
// desktop Win32 grants a key handle only the rights that it names, and
// without KEY_QUERY_VALUE every query of the key would be refused.
#if defined(_WIN32) && !defined(_WIN32_WCE)
#define REG_OPEN_READ_ACCESS KEY_QUERY_VALUE
#else
#define REG_OPEN_READ_ACCESS 0
#endif

// The text of a string resource where it lies in the module's image: not
// terminated, its length in units the 16-bit word just before it; null when
// the module has no such string. The two systems hand it out differently:
// - Windows CE: LoadStringW with a null buffer answers the text's address
//   as its result;
// - desktop Win32 and the Linux platform: LoadStringW with a capacity of 0
//   writes the address into the buffer, which it takes for a pointer to the
//   pointer (on Windows CE that call would copy nothing and answer 0).
inline const WCHAR* StringResourceText(HINSTANCE module, UINT id) {
#ifdef _WIN32_WCE
    return reinterpret_cast<const WCHAR*>(LoadStringW(module, id, NULL, 0));
#else
    const WCHAR* text = NULL;
    LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return text;
#endif
}
