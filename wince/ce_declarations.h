// Names of Windows CE that the desktop headers of the CE build's compiler
// lack or spell otherwise, written from the CE reference. The CE build
// includes this header before every source of the module.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <msxml2.h>
#include <wchar.h>

// The desktop DOM header renames the document class to a later version; the
// class that the phone's DOM registers is DOMDocument itself.
#undef CLSID_DOMDocument
EXTERN_C const CLSID CLSID_DOMDocument;

// The string length of the kernel is the C run-time's on CE.
#undef lstrlenW
#define lstrlenW wcslen

// The platform type query of SystemParametersInfo ("SmartPhone", ...).
#define SPI_GETPLATFORMTYPE 257

// A blit of a bitmap or device context that leaves out one colour.
EXTERN_C BOOL WINAPI TransparentImage(HDC destination, int destinationX, int destinationY, int destinationWidth,
                                      int destinationHeight, HANDLE source, int sourceX, int sourceY, int sourceWidth,
                                      int sourceHeight, COLORREF transparentColor);
