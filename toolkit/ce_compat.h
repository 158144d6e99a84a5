// The few places where desktop Win32, which the Windows build compiles
// against, differs from Windows CE, which the module is written for.
#pragma once

#include <windows.h>

#ifdef _WIN32
// Windows CE's transparent blit is desktop Win32's TransparentBlt.
#define TransparentImage TransparentBlt
#endif

#ifdef _WIN32
// Windows CE's query of the device's platform type ("SmartPhone", ...),
// which desktop Win32 does not define (and answers FALSE to).
#ifndef SPI_GETPLATFORMTYPE
#define SPI_GETPLATFORMTYPE 257
#endif
#endif
