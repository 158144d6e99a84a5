// The GDI stand-in's extensions for tests and the host programs.
//
// The screen is one 32-bit surface whose size comes from CE_SCREEN_SIZE
// ("WIDTHxHEIGHT", default 176x220) when GDI is first used.
#pragma once

#include "../windef.h"
#include "../wingdi.h"

// Live GDI objects (pens, brushes, fonts, bitmaps, regions) made by this
// process and not yet destroyed; stock objects do not count. An object
// deleted while still selected counts until it is deselected.
EXTERN_C DWORD WINAPI CeGdiObjectCount();
// Live device contexts: memory DCs and DCs from GetDC not yet released.
EXTERN_C DWORD WINAPI CeGdiDcCount();

// The pixels of a surface, each the DWORD 0x00RRGGBB (the top byte is what
// was last written there). row(y) is the top row plus y * stride DWORDs;
// stride is negative for a bottom-up DIB section.
struct CePixels {
    DWORD* top;
    LONG width;
    LONG height;
    LONG stride; // in DWORDs

    DWORD* Row(LONG y) const { return top + static_cast<std::ptrdiff_t>(y) * stride; }
    DWORD& At(LONG x, LONG y) const { return Row(y)[x]; }
};

// The pixels of a bitmap (a monochrome one holds 0 and 0xFFFFFF only), or
// of the screen. FALSE with ERROR_INVALID_HANDLE for anything but a bitmap.
EXTERN_C BOOL WINAPI CeGetBitmapPixels(HBITMAP bitmap, CePixels* pixels);
EXTERN_C BOOL WINAPI CeGetScreenPixels(CePixels* pixels);

// PNG files (8-bit RGB). path is a UTF-8 file name. Writing answers FALSE
// with the error of the failure; reading answers a new top-down 32-bit DIB
// section, or NULL with ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT (not a PNG,
// or damaged) or ERROR_NOT_ENOUGH_MEMORY (larger than 16384 x 16384).
EXTERN_C BOOL WINAPI CeWriteBitmapPng(HBITMAP bitmap, const char* path);
EXTERN_C BOOL WINAPI CeWriteScreenPng(const char* path);
EXTERN_C HBITMAP WINAPI CeReadPng(const char* path);
