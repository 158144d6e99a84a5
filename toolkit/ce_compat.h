// The few places where desktop Win32, which the Windows build compiles
// against, differs from Windows CE, which the module is written for.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <msxml2.h>

#ifdef _WIN32
// Windows CE's transparent blit is desktop Win32's TransparentBlt.
#define TransparentImage TransparentBlt

// The desktop DOM header renames the document class to a version whose
// identifier its import library does not carry; the class identifier that
// the module asks for is there under its own name.
#undef CLSID_DOMDocument
EXTERN_C const CLSID CLSID_DOMDocument;
#endif
