// Device contexts: memory DCs, their selected objects, colours and modes.
#include "gdi/objects.h"

namespace ce::gdi {

// A memory DC draws into its selected bitmap; any other DC draws straight to the screen surface,
// so its bitmap slot is not read here.
const Surface& Dc::Target() const { return memory ? bitmap->Pixels() : ScreenSurface(); }

// For callers that replace every pixel of covered without reading it first. An operation that
// mixes with the old pixels has to use Target instead, as PatBlt does when its AND mask is not
// zero.
const Surface& Dc::TargetOverwriting(const Rect& covered) const {
    return memory ? bitmap->PixelsOverwriting(covered) : ScreenSurface();
}

const Surface& Dc::Shape() const { return memory ? bitmap->Shape() : ScreenSurface(); }

// A selected region limits drawing only through its rectangle, and the box never reaches past the
// surface. SetPixel and GetPixel rely on this: a point inside the box can be addressed without
// another bounds test.
Rect Dc::ClipBox() const {
    Rect box = Shape().Bounds();
    return clip ? box.Intersect(*clip) : box;
}

Pixel Dc::DevicePixel(COLORREF c) const {
    Pixel p = PixelFromColor(c);
    if (!Shape().mono) return p;
    // The nearer of black and white.
    unsigned sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
    // The channel sum runs from 0 to 765, so 382 is the last value in the darker half. Pure red
    // (255) turns black, yellow (510) turns white.
    return sum > 382 ? kWhite : kBlack;
}

namespace {

// Puts object in a pen, brush or font slot and answers the handle it replaces. The slot must
// already be filled, because the old object's handle is read without a test, and it is read before
// Release so that the answer does not depend on the object afterwards.
template <class T>
HGDIOBJ Swap(T*& slot, T* object) {
    T* previous = slot;
    std::uint32_t handle = previous->handle;
    // Selecting the object already in the slot leaves the holds as they are.
    if (previous == object) return HGDIOBJ(handle);
    Hold(object);
    slot = object;
    Release(previous);
    return HGDIOBJ(handle);
}

// A bitmap's owner is the one DC it is selected into, and a bitmap that has an owner is refused.
// Only memory DCs take bitmaps.
HGDIOBJ SelectBitmap(Dc& dc, Bitmap* bitmap) {
    if (!dc.memory) return nullptr;
    // This must come before the owner test, which would otherwise refuse a bitmap that this same
    // DC already holds.
    if (bitmap == dc.bitmap) return HGDIOBJ(bitmap->handle);
    if (bitmap->owner) return nullptr; // selected into another DC
    Bitmap* previous = dc.bitmap;
    std::uint32_t handle = previous->handle;
    // A stock bitmap gets no owner here, so selecting it does not bar other DCs from using it.
    if (!bitmap->stock) bitmap->owner = &dc;
    Hold(bitmap);
    dc.bitmap = bitmap;
    // Lets the old bitmap be selected elsewhere. It writes to the bitmap, so it has to happen
    // before Release.
    previous->owner = nullptr;
    Release(previous);
    return HGDIOBJ(handle);
}

// The DC keeps the region's rectangle, not the region, and so takes no Hold on it. Null removes
// the clip, which leaves the whole surface.
int SelectRegion(Dc& dc, const Region* region) {
    if (!region) {
        dc.clip.reset();
        return SIMPLEREGION;
    }
    dc.clip = region->rect;
    return region->Complexity();
}

// Gives back the hold that each slot has on its object. Clearing the owner keeps the bitmap from
// pointing at a DC that is about to go away.
void ReleaseAll(Dc& dc) {
    if (dc.bitmap) {
        dc.bitmap->owner = nullptr;
        Release(dc.bitmap);
    }
    Release(dc.pen);
    Release(dc.brush);
    Release(dc.font);
}

} // namespace

} // namespace ce::gdi

using namespace ce::gdi;

// The given DC is only checked, and null is accepted; none of its settings or objects carry over
// to the new one.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    auto lock = Guard();
    if (hdc && !FindDc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<Dc>();
    dc->memory = true;
    dc->bitmap = DefaultBitmap();
    dc->pen = static_cast<Pen*>(Stock(BLACK_PEN));
    dc->brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
    dc->font = static_cast<Font*>(Stock(SYSTEM_FONT));
    // One hold for each slot, matched later by the Release in Swap, SelectBitmap or ReleaseAll.
    Hold(dc->bitmap);
    Hold(dc->pen);
    Hold(dc->brush);
    Hold(dc->font);
    return HDC(AddObject(std::move(dc)));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    // The slots are read through dc, so they are released before the DC itself is destroyed.
    ReleaseAll(*dc);
    DestroyObject(dc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    auto lock = Guard();
    if (!DcOrFail(hdc)) return 0;
    const SIZE screen = ScreenSize();
    constexpr int kDpi = 96;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Pixels to millimetres at 25.4 mm an inch, in whole numbers; adding half the divisor rounds
    // to the nearest. 240 pixels give (60960 + 480) / 960 = 64, for an exact 63.5.
    case HORZSIZE: return (screen.cx * 254 + kDpi * 5) / (kDpi * 10);
    case VERTSIZE: return (screen.cy * 254 + kDpi * 5) / (kDpi * 10);
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 square, 50.9, rounded.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return kDpi;
    case LOGPIXELSY: return kDpi;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    default: return 0;
    }
}

// The kind stored in the object picks the slot, whatever type of handle the caller started from.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc || !object) return nullptr;
    Object* o = FindObject(object.value);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (o->kind) {
    case Kind::Pen: return Swap(dc->pen, static_cast<Pen*>(o));
    case Kind::Brush: return Swap(dc->brush, static_cast<Brush*>(o));
    case Kind::Font: return Swap(dc->font, static_cast<Font*>(o));
    case Kind::Bitmap: return SelectBitmap(*dc, static_cast<Bitmap*>(o));
    // For a region the answer is its complexity code dressed as a handle, not a previous object,
    // so it cannot be selected back.
    case Kind::Region: return HGDIOBJ(static_cast<std::uint32_t>(SelectRegion(*dc, static_cast<Region*>(o))));
    case Kind::Dc: break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return HGDIOBJ(dc->pen->handle);
    case OBJ_BRUSH: return HGDIOBJ(dc->brush->handle);
    case OBJ_FONT: return HGDIOBJ(dc->font->handle);
    // A screen DC reports no bitmap, as its drawing goes to the screen surface.
    case OBJ_BITMAP: return dc->memory ? HGDIOBJ(dc->bitmap->handle) : nullptr;
    default: return nullptr;
    }
}

// A null region removes the clip, while a handle that names no region fails and leaves the present
// clip in place.
int WINAPI SelectClipRgn(HDC hdc, HRGN region) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return ERROR;
    const Region* r = nullptr;
    if (region) {
        r = Find<Region>(region.value, Kind::Region);
        if (!r) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
    }
    return SelectRegion(*dc, r);
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc || !rect) return ERROR;
    Rect box = dc->ClipBox();
    // Every empty box is reported as zeros, whatever its own coordinates are.
    if (box.Empty()) {
        *rect = {0, 0, 0, 0};
        return NULLREGION;
    }
    *rect = box.ToRECT();
    return SIMPLEREGION;
}

// ---------------------------------------------------------------------------
// Colours and modes. Each setter answers the previous value; on a bad DC,
// or a mode outside its range, 0 (CLR_INVALID for colours).

namespace {

// The caller works out valid beforehand, but the DC is checked first, so a bad DC is reported even
// when the mode is wrong too. A failed call leaves the field unchanged.
template <class T>
T SetField(HDC hdc, T Dc::*field, T value, T failed, bool valid = true) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return failed;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed;
    }
    T previous = dc->*field;
    dc->*field = value;
    return previous;
}

template <class T>
T GetField(HDC hdc, T Dc::*field, T failed) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    return dc ? dc->*field : failed;
}

} // namespace

int WINAPI SetBkMode(HDC hdc, int mode) {
    return SetField(hdc, &Dc::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int WINAPI GetBkMode(HDC hdc) { return GetField(hdc, &Dc::bkMode, 0); }
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
    // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
    // answer.
    return SetField<COLORREF>(hdc, &Dc::bkColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetBkColor(HDC hdc) { return GetField<COLORREF>(hdc, &Dc::bkColor, CLR_INVALID); }
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
    return SetField<COLORREF>(hdc, &Dc::textColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetTextColor(HDC hdc) { return GetField<COLORREF>(hdc, &Dc::textColor, CLR_INVALID); }
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    return SetField(hdc, &Dc::polyFillMode, mode, 0, mode == ALTERNATE || mode == WINDING);
}
int WINAPI GetPolyFillMode(HDC hdc) { return GetField(hdc, &Dc::polyFillMode, 0); }
int WINAPI SetROP2(HDC hdc, int mode) {
    return SetField(hdc, &Dc::rop2, mode, 0, mode >= R2_BLACK && mode <= R2_WHITE);
}
int WINAPI GetROP2(HDC hdc) { return GetField(hdc, &Dc::rop2, 0); }
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    // HALFTONE lies above this range and is refused, so blits that shrink only have to merge by
    // AND, by OR, or by keeping one pixel.
    return SetField(hdc, &Dc::stretchMode, mode, 0, mode >= BLACKONWHITE && mode <= COLORONCOLOR);
}
int WINAPI GetStretchBltMode(HDC hdc) { return GetField(hdc, &Dc::stretchMode, 0); }

// Sets where the next LineTo starts and draws nothing. The old position is handed out before it is
// overwritten; previous may be null.
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT position) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc || !position) return FALSE;
    *position = dc->position;
    return TRUE;
}
