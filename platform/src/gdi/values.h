// Small value types of the raster engine: rectangles, spans and pixels.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace ce::gdi {

// A pixel in memory: the DWORD 0x00RRGGBB; COLORREF is 0x00BBGGRR.
using Pixel = std::uint32_t;

constexpr Pixel kBlack = 0x000000;
constexpr Pixel kWhite = 0xFFFFFF;

constexpr Pixel PixelFromColor(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The alpha byte is not part of a colour.
constexpr COLORREF ColorFromPixel(Pixel p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// Left and top inclusive, right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    static Rect From(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    static Rect Sized(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    RECT ToRECT() const { return {left, top, right, bottom}; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    Rect Intersect(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Left <= right and top <= bottom.
    Rect Normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One row of pixels x0 .. x1-1 on row y.
struct Span {
    int y, x0, x1;
    friend bool operator==(const Span&, const Span&) = default;
};

// How a solid colour meets the destination: dst = (dst & andMask) ^ xorMask.
// Every binary raster mode with a fixed colour has this form.
struct SolidOp {
    Pixel andMask;
    Pixel xorMask;

    static constexpr SolidOp Copy(Pixel p) { return {0, p}; }
    Pixel Apply(Pixel d) const { return (d & andMask) ^ xorMask; }
};

// The SolidOp of binary raster mode `rop2` (R2_BLACK .. R2_WHITE) with pen
// colour `pen`. The mode's four result bits are indexed by (pen bit << 1) |
// destination bit.
constexpr SolidOp SolidOpFor(int rop2, Pixel pen) {
    unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    auto all = [](unsigned bit) -> Pixel { return bit ? 0xFFFFFFFFu : 0u; };
    Pixel r0 = all(table & 1), r1 = all(table & 2), r2 = all(table & 4), r3 = all(table & 8);
    Pixel xorMask = (pen & r2) | (~pen & r0);
    Pixel andMask = (pen & (r2 ^ r3)) | (~pen & (r0 ^ r1));
    return {andMask, xorMask};
}

} // namespace ce::gdi
