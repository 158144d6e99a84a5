// Making, inspecting and deleting GDI objects.
#include "gdi/objects.h"

#include <cstring>

using namespace ce::gdi;

namespace {

// Copies whole records or nothing: without a buffer the answer is the size needed, and with a
// count below that size it is 0.
template <class T>
int CopyRecord(const T& record, int count, LPVOID buffer) {
    if (!buffer) return sizeof(T);
    if (count < static_cast<int>(sizeof(T))) return 0;
    std::memcpy(buffer, &record, sizeof(T));
    return sizeof(T);
}

// Only a DIB section goes through Pixels(), because the caller receives a pointer to its memory
// and may read it at once. For other bitmaps Shape() is enough and leaves a pending clear undone.
int BitmapRecord(const Bitmap& b, int count, LPVOID buffer) {
    // A DIB section's record hands out its pixels.
    const Surface& s = b.dib ? b.Pixels() : b.Shape();
    BITMAP bm{
        0, s.width, s.height, b.WidthBytes(), 1, static_cast<WORD>(b.BitsPixel()), b.dib ? b.storage.data() : nullptr};
    if (!b.dib) return CopyRecord(bm, count, buffer);
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = b.header;
    if (!buffer) return sizeof(DIBSECTION);
    // A caller with room only for a BITMAP still gets that leading part of a DIB section's record;
    // with less room than that, CopyRecord answers 0.
    if (count >= static_cast<int>(sizeof(DIBSECTION))) return CopyRecord(ds, count, buffer);
    return CopyRecord(bm, count, buffer);
}

// Shared by both pen entry points, which hold the lock and have already cut the colour to 24 bits.
HPEN AddPen(const LOGPEN& log) {
    int style = static_cast<int>(log.lopnStyle & PS_STYLE_MASK);
    // Style numbers past the last known one are invalid, while the dashed and dotted ones between
    // PS_SOLID and PS_NULL are known but refused below with a different error.
    if (style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) {
        SetLastError(ERROR_NOT_SUPPORTED); // dashed and dotted pens are not drawn here
        return nullptr;
    }
    auto pen = std::make_unique<Pen>();
    pen->log = log;
    // The stored width is what GetObjectW reports: -3 becomes 0, and y is dropped. Pen::Width()
    // then turns 0 into 1 for drawing.
    pen->log.lopnWidth = {log.lopnWidth.x < 0 ? 0 : log.lopnWidth.x, 0};
    return HPEN(AddObject(std::move(pen)));
}

HBRUSH AddBrush(const LOGBRUSH& log) {
    if (log.lbStyle != BS_SOLID && log.lbStyle != BS_NULL) {
        SetLastError(ERROR_NOT_SUPPORTED); // hatched and pattern brushes are not drawn here
        return nullptr;
    }
    auto brush = std::make_unique<Brush>();
    // Fields that have no meaning for the style are stored as 0, so a BS_NULL brush reports colour
    // 0 whatever the caller passed, and the hatch is 0 for both styles.
    brush->log = {log.lbStyle, log.lbStyle == BS_SOLID ? log.lbColor & 0xFFFFFF : 0, 0};
    return HBRUSH(AddObject(std::move(brush)));
}

} // namespace

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    auto lock = Guard();
    return AddPen(LOGPEN{static_cast<UINT>(style), {width, 0}, colour & 0xFFFFFF});
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
    auto lock = Guard();
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGPEN log = *pen;
    log.lopnColor &= 0xFFFFFF;
    return AddPen(log);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto lock = Guard();
    return AddBrush(LOGBRUSH{BS_SOLID, colour, 0});
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
    auto lock = Guard();
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddBrush(*brush);
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    auto lock = Guard();
    auto region = std::make_unique<Region>();
    // Corners may come in any order. Region::rect must stay normalized, and a region without area
    // is stored as the default rectangle, so its coordinates are not kept.
    region->rect = Rect{left, top, right, bottom}.Normalized();
    if (region->rect.Empty()) region->rect = {};
    return HRGN(AddObject(std::move(region)));
}

// Takes no lock itself, since CreateRectRgn does.
HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
    auto lock = Guard();
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->log = *font;
    // The caller's array may lack a terminator; forcing one bounds every later read of the name,
    // which keeps at most LF_FACESIZE - 1 units.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return HFONT(AddObject(std::move(f)));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW log{height,
                 width,
                 escapement,
                 orientation,
                 weight,
                 static_cast<BYTE>(italic),
                 static_cast<BYTE>(underline),
                 static_cast<BYTE>(strikeOut),
                 static_cast<BYTE>(charSet),
                 static_cast<BYTE>(outPrecision),
                 static_cast<BYTE>(clipPrecision),
                 static_cast<BYTE>(quality),
                 static_cast<BYTE>(pitchAndFamily),
                 {}};
    // Stops one unit short of the array, which was zeroed above, so a longer name is cut and still
    // terminated. A null face leaves the name empty.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&log);
}

// An index without a stock object gives null, and no error is set here.
HGDIOBJ WINAPI GetStockObject(int index) {
    auto lock = Guard();
    Object* o = Stock(index);
    return o ? HGDIOBJ(o->handle) : nullptr;
}

// A null handle fails without setting an error, whereas an unknown handle or a DC sets
// ERROR_INVALID_HANDLE. Deleting a stock object reports success and changes nothing.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    auto lock = Guard();
    if (!object) return FALSE;
    Object* o = FindObject(object.value);
    if (!o || o->kind == Kind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    // A DC still points to the object, so destroying it now would leave that pointer dangling. The
    // handle stays in the table until Release sees the last selection go.
    if (o->selections > 0) {
        o->deletePending = true; // destroyed when the last DC lets it go
        return TRUE;
    }
    DestroyObject(o);
    return TRUE;
}

int WINAPI GetObjectW(HGDIOBJ object, int count, LPVOID buffer) {
    auto lock = Guard();
    Object* o = FindObject(object.value);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case Kind::Pen: return CopyRecord(static_cast<Pen*>(o)->log, count, buffer);
    case Kind::Brush: return CopyRecord(static_cast<Brush*>(o)->log, count, buffer);
    case Kind::Bitmap: return BitmapRecord(*static_cast<Bitmap*>(o), count, buffer);
    case Kind::Font: {
        const LOGFONTW& log = static_cast<Font*>(o)->log;
        if (!buffer) return sizeof(LOGFONTW);
        // Unlike the other records, a font's may be copied in part: the count is clamped to 0 ..
        // sizeof(LOGFONTW), and the clamped value is the answer.
        int n = std::max(0, std::min(count, static_cast<int>(sizeof(LOGFONTW))));
        std::memcpy(buffer, &log, static_cast<std::size_t>(n));
        return n;
    }
    // These kinds have no record to copy; the answer is 0 without an error being set.
    case Kind::Region:
    case Kind::Dc: return 0;
    }
    return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
    auto lock = Guard();
    Object* o = FindObject(object.value);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Memory and screen DCs share one Kind, so the flag tells them apart. The other kinds have the
    // OBJ_ constants as their enum values and can be cast directly.
    if (o->kind == Kind::Dc) return static_cast<Dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    return static_cast<DWORD>(o->kind);
}
