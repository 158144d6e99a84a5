// The GDI extensions for tests and the host programs: counts and pixels.
#include "gdi/objects.h"

#include <ceplatform/gdi.h>

using namespace ce::gdi;

namespace {

// Hands over the address of the surface's own memory, not a copy, so what the caller writes
// through top changes the surface. Rows are stride apart, whatever width is.
void Describe(const Surface& s, CePixels* pixels) {
    pixels->top = reinterpret_cast<DWORD*>(s.top);
    pixels->width = s.width;
    pixels->height = s.height;
    pixels->stride = static_cast<LONG>(s.stride);
}

} // namespace

DWORD WINAPI CeGdiObjectCount() {
    auto lock = Guard();
    return LiveObjectCount();
}

DWORD WINAPI CeGdiDcCount() {
    auto lock = Guard();
    return LiveDcCount();
}

BOOL WINAPI CeGetBitmapPixels(HBITMAP bitmap, CePixels* pixels) {
    auto lock = Guard();
    const Bitmap* b = Find<Bitmap>(bitmap.value, Kind::Bitmap);
    if (!b || !pixels) {
        // When the handle is bad and pixels is null as well, the handle is what gets reported.
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Describe(b->Pixels(), pixels);
    return TRUE;
}

BOOL WINAPI CeGetScreenPixels(CePixels* pixels) {
    auto lock = Guard();
    if (!pixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Describe(ScreenSurface(), pixels);
    return TRUE;
}
