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

// CE's kernel sets and resets an event through one call; the desktop's two
// names are macros over it in CE's headers.
#define EVENT_RESET 2
#define EVENT_SET 3
EXTERN_C BOOL WINAPI EventModify(HANDLE event, DWORD function);
#define SetEvent(event) EventModify((event), EVENT_SET)
#define ResetEvent(event) EventModify((event), EVENT_RESET)

// CE's window manager exports only the Ex form of the message wait (whose
// wait-all argument must be FALSE anyway); the plain name is a macro over it.
#define MsgWaitForMultipleObjects(count, handles, waitAll, milliseconds, wakeMask) \
    MsgWaitForMultipleObjectsEx((count), (handles), (milliseconds), (wakeMask), 0)
