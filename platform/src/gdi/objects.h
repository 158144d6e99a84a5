// GDI objects and the handle table.
//
// Every object (pen, brush, font, bitmap, region, DC) lives in one table of
// 32-bit handles. All GDI state is guarded by one lock, taken by each API
// entry point (Guard below); the functions of this header expect it held.
#pragma once

#include "gdi/pixel_store.h"
#include "gdi/state_lock.h"
#include "gdi/surface.h"
#include "gdi/values.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ce::gdi {

class RealizedFont;
struct Dc;

enum class Kind : std::uint8_t {
    Pen = OBJ_PEN,
    Brush = OBJ_BRUSH,
    Dc = OBJ_DC,
    Font = OBJ_FONT,
    Bitmap = OBJ_BITMAP,
    Region = OBJ_REGION,
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;

    Kind kind;
    std::uint32_t handle = 0;
    bool stock = false;
    bool deletePending = false; // DeleteObject came while it was selected
    int selections = 0;         // DCs that hold it
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    LOGPEN log{};
    int Style() const { return static_cast<int>(log.lopnStyle & PS_STYLE_MASK); }
    bool Draws() const { return Style() != PS_NULL; }
    int Width() const { return log.lopnWidth.x <= 1 ? 1 : log.lopnWidth.x; }
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH log{};
    bool Draws() const { return log.lbStyle != BS_NULL; }
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW log{};
    std::shared_ptr<RealizedFont> realized; // made when first drawn or measured
};

// A new bitmap's pixels are black. Its memory is cleared when its pixels are
// first used, unless that first use overwrites all of them (the copy of a
// picture into a new off-screen bitmap), so that such a bitmap is written
// once, not twice.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    PixelStore storage; // in memory order: a bottom-up DIB section's last row first
    bool dib = false;
    BITMAPINFOHEADER header{}; // of a DIB section
    Dc* owner = nullptr;       // the memory DC it is selected into

    // Size and format; the pixels behind it may not be ready yet.
    const Surface& Shape() const { return surface_; }
    // The surface with its pixels ready.
    const Surface& Pixels() const {
        if (unwritten_) Clear();
        return surface_;
    }
    // The surface for an operation that writes every pixel of `covered`
    // before it reads any.
    const Surface& PixelsOverwriting(const Rect& covered) const {
        if (unwritten_ && covered.Intersect(surface_.Bounds()) == surface_.Bounds()) unwritten_ = false;
        return Pixels();
    }

    int BitsPixel() const { return surface_.mono ? 1 : 32; }
    // Rows of monochrome bitmaps are counted in 16-bit words, as the device
    // stores them.
    int WidthBytes() const { return surface_.mono ? (surface_.width + 15) / 16 * 2 : surface_.width * 4; }

private:
    friend std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono, bool dib, bool topDown);
    void Clear() const;

    Surface surface_;
    mutable bool unwritten_ = false; // the memory does not hold the pixels yet: they are all black
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    Rect rect; // normalized
    int Complexity() const { return rect.Empty() ? NULLREGION : SIMPLEREGION; }
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool memory = false; // a memory DC, drawing into its bitmap; otherwise on the screen
    Bitmap* bitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    std::optional<Rect> clip;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};

    // The surface drawn on, its pixels ready.
    const Surface& Target() const;
    // The same, for an operation that writes every pixel of `covered` before
    // it reads any.
    const Surface& TargetOverwriting(const Rect& covered) const;
    // Size and format of the surface, without readying its pixels.
    const Surface& Shape() const;
    // The drawable area: the surface, within the clip region if any.
    Rect ClipBox() const;
    // The pixel a colour becomes on this DC's surface.
    Pixel DevicePixel(COLORREF c) const;
};

// The lock of all GDI state (state_lock.h), with the stock objects made.
std::unique_lock<StateLock> Guard();
// The same lock if it is free, without making the stock objects.
std::unique_lock<StateLock> TryGuard();

// The table. Add takes ownership and answers the new handle; 0 (with the last
// error set) when the table is full.
std::uint32_t AddObject(std::unique_ptr<Object> object);
Object* FindObject(std::uint32_t handle);
template <class T>
T* Find(std::uint32_t handle, Kind kind) {
    Object* o = FindObject(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
Dc* FindDc(HDC hdc);
// FindDc, setting ERROR_INVALID_HANDLE when hdc is no DC.
Dc* DcOrFail(HDC hdc);
// Destroys an object that nothing holds any more.
void DestroyObject(Object* object);

// Selection bookkeeping: Hold when a DC takes an object, Release when it
// lets it go (destroying it if DeleteObject asked for that meanwhile).
void Hold(Object* object);
void Release(Object* object);

// Stock objects.
Object* Stock(int index);
Bitmap* DefaultBitmap(); // the 1 x 1 monochrome bitmap of new memory DCs

// The screen.
const Surface& ScreenSurface();
SIZE ScreenSize();
// "WIDTHxHEIGHT" with each side 1 .. 16384; nullopt otherwise.
std::optional<SIZE> ParseScreenSize(const char* text);

// Makes a bitmap object (not yet in the table) of the given size; mono or
// 32 bits a pixel, all pixels black; a 32-bit DIB section when `dib`, its
// rows stored top row first or last. Null, with the last error set, when the
// size is too large.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono, bool dib = false, bool topDown = true);
// Adds a bitmap to the table and answers its handle (NULL when full).
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap);

// Counts for the test extensions.
DWORD LiveObjectCount();
DWORD LiveDcCount();

} // namespace ce::gdi
