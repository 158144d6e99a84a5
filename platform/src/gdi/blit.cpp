// Block transfers: PatBlt, BitBlt, StretchBlt and the transparent blits.
//
// Every transfer is clipped twice: to the destination's clip box, and to the
// source surface (destination pixels whose source lies outside it are left
// alone). Stretching picks the nearest source pixel when a blit grows and
// merges the source pixels of one destination pixel by the stretch mode when
// it shrinks.
#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

using namespace ce::gdi;

namespace {

struct Source {
    Surface surface;
    Pixel bk; // pixels of this colour become white on a monochrome destination
};

// What the transfer does with each converted source row.
struct Op {
    bool transparent = false;
    Pixel key = 0;
    RopMasks rop = RopMasks::For(0xCC, 0);

    void Apply(Pixel* dst, const Pixel* src, int n) const {
        if (transparent)
            TransparentRow(dst, src, n, key);
        else
            RopRow(dst, src, n, rop);
    }
    bool Copies() const { return !transparent && rop.IsSourceCopy(); }
    bool ReadsDestination() const { return transparent || rop.destination != 0 || rop.both != 0; }
};

// Source pixels in the destination's format: monochrome ones take the
// destination's text (black) and background (white) colours; colour ones
// become white where they match the source's background colour.
struct Converter {
    bool srcMono, dstMono;
    Pixel srcBk, dstText, dstBk;

    Pixel operator()(Pixel s) const {
        if (srcMono == dstMono) return s;
        if (srcMono) return (s & 0xFFFFFF) ? dstBk : dstText;
        return (s & 0xFFFFFF) == (srcBk & 0xFFFFFF) ? kWhite : kBlack;
    }
};

Converter ConverterFor(const Dc& dst, const Source& src) {
    return {src.surface.mono, dst.Shape().mono, src.bk, PixelFromColor(dst.textColor), PixelFromColor(dst.bkColor)};
}

// For one axis: the source range [first, last) of each destination position
// dstFrom .. dstTo-1 of a destination extent starting at dstStart.
struct AxisMap {
    std::vector<std::pair<int, int>> ranges;
};

AxisMap MapAxis(std::int64_t dstStart, std::int64_t dstLength, int dstFrom, int dstTo, std::int64_t srcStart,
                std::int64_t srcLength, bool mirror) {
    AxisMap map;
    map.ranges.reserve(static_cast<std::size_t>(std::max(0, dstTo - dstFrom)));
    const std::int64_t dl = dstLength, sl = srcLength;
    for (int d = dstFrom; d < dstTo; ++d) {
        std::int64_t i = d - dstStart;
        if (mirror) i = dl - 1 - i;
        std::int64_t first, last;
        if (dl >= sl) {
            first = i * sl / dl;
            last = first + 1;
        } else {
            first = (i * sl + dl - 1) / dl;
            last = ((i + 1) * sl + dl - 1) / dl;
        }
        map.ranges.emplace_back(Saturated(srcStart + first), Saturated(srcStart + last));
    }
    return map;
}

Pixel Merge(Pixel a, Pixel b, int mode) {
    switch (mode) {
    case BLACKONWHITE: return a & b;
    case WHITEONBLACK: return a | b;
    default: return a;
    }
}

// A copy of the source when it shares the destination's pixels, so that
// overlapping transfers read what was there before.
std::vector<Pixel> DetachIfShared(Source& src, const Surface& dst) {
    std::vector<Pixel> copy;
    if (src.surface.top != dst.top) return copy;
    copy.resize(static_cast<std::size_t>(src.surface.width) * static_cast<std::size_t>(src.surface.height));
    for (int y = 0; y < src.surface.height; ++y)
        std::copy_n(src.surface.Row(y), src.surface.width,
                    copy.data() + static_cast<std::ptrdiff_t>(y) * src.surface.width);
    src.surface.top = copy.data();
    src.surface.stride = src.surface.width;
    return copy;
}

// A transfer without stretching: the source pixel of (x, y) is (x + ox, y + oy).
void CopyUnscaled(const Surface& target, const Surface& source, Rect clip, std::int64_t ox, std::int64_t oy,
                  const Converter& convert, const Op& op) {
    const Rect r = clip.Intersect(source.Bounds().Offset(-ox, -oy));
    if (r.Empty()) return;
    const bool same = convert.srcMono == convert.dstMono;
    // Whole rows of two surfaces stored row after row: one block.
    if (same && op.Copies() && ox == 0 && r.left == 0 && r.Width() == target.width && target.width == source.width &&
        target.stride == target.width && source.stride == source.width) {
        std::memmove(target.Row(r.top), source.Row(static_cast<int>(r.top + oy)),
                     sizeof(Pixel) * static_cast<std::size_t>(r.Width() * r.Height()));
        return;
    }
    std::vector<Pixel> row(same ? 0 : static_cast<std::size_t>(r.Width()));
    for (int y = r.top; y < r.bottom; ++y) {
        const Pixel* in = source.Row(static_cast<int>(y + oy)) + (r.left + ox);
        if (!same) {
            std::transform(in, in + r.Width(), row.begin(), convert);
            in = row.data();
        }
        op.Apply(target.Row(y) + r.left, in, r.Width());
    }
}

// The transfer of src's (sx, sy, sw, sh) onto dst's (x, y, w, h); negative
// extents mirror.
void Transfer(const Dc& dst, Source src, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const Op& op) {
    std::vector<Pixel> detached = DetachIfShared(src, dst.Shape());
    const Rect dstRect = Rect::Sized(x, y, w, h).Normalized();
    const Rect srcRect = Rect::Sized(sx, sy, sw, sh).Normalized();
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    const Rect clip = dstRect.Intersect(dst.ClipBox());
    if (clip.Empty() || srcRect.Empty()) return;
    const Converter convert = ConverterFor(dst, src);
    const Rect srcBounds = src.surface.Bounds();
    if (!mirrorX && !mirrorY && dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height()) {
        const std::int64_t ox = std::int64_t(srcRect.left) - dstRect.left, oy = std::int64_t(srcRect.top) - dstRect.top;
        const Rect written = clip.Intersect(srcBounds.Offset(-ox, -oy));
        CopyUnscaled(op.ReadsDestination() ? dst.Target() : dst.TargetOverwriting(written), src.surface, clip, ox, oy,
                     convert, op);
        return;
    }
    const Surface& target = dst.Target();
    const AxisMap cols =
        MapAxis(dstRect.left, dstRect.Width(), clip.left, clip.right, srcRect.left, srcRect.Width(), mirrorX);
    const AxisMap rows =
        MapAxis(dstRect.top, dstRect.Height(), clip.top, clip.bottom, srcRect.top, srcRect.Height(), mirrorY);
    std::vector<Pixel> row(static_cast<std::size_t>(clip.Width()));
    for (int dy = clip.top; dy < clip.bottom; ++dy) {
        auto [r0, r1] = rows.ranges[static_cast<std::size_t>(dy - clip.top)];
        if (r0 < 0 || r1 > srcBounds.bottom) continue;
        Pixel* out = target.Row(dy);
        // Runs of destination pixels whose source lies inside the source.
        int runStart = -1;
        auto flush = [&](int end) {
            if (runStart >= 0) op.Apply(out + clip.left + runStart, row.data() + runStart, end - runStart);
            runStart = -1;
        };
        for (int i = 0; i < clip.Width(); ++i) {
            auto [c0, c1] = cols.ranges[static_cast<std::size_t>(i)];
            if (c0 < 0 || c1 > srcBounds.right) {
                flush(i);
                continue;
            }
            Pixel p = src.surface.Row(r0)[c0];
            for (int sr = r0; sr < r1; ++sr)
                for (int sc = c0; sc < c1; ++sc) p = Merge(p, src.surface.Row(sr)[sc], dst.stretchMode);
            row[static_cast<std::size_t>(i)] = convert(p);
            if (runStart < 0) runStart = i;
        }
        flush(clip.Width());
    }
}

// The operation with the DC's brush as its pattern; false when it needs a
// pattern and the brush draws none.
bool PatternOp(const Dc& dc, unsigned rop3, Op& op) {
    Pixel pattern = 0;
    if (RopUsesPattern(rop3)) {
        if (!dc.brush->Draws()) return false;
        pattern = dc.DevicePixel(dc.brush->log.lbColor);
    }
    op.rop = RopMasks::For(rop3, pattern);
    return true;
}

BOOL Stretch(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh, DWORD rop) {
    const Dc* dst = DcOrFail(hdcDest);
    if (!dst) return FALSE;
    const unsigned rop3 = (rop >> 16) & 0xFF;
    if (!RopUsesSource(rop3)) return PatBlt(hdcDest, x, y, w, h, rop);
    const Dc* src = DcOrFail(hdcSrc);
    if (!src) return FALSE;
    Op op;
    if (!PatternOp(*dst, rop3, op)) return TRUE;
    Transfer(*dst, {src->Target(), PixelFromColor(src->bkColor)}, x, y, w, h, sx, sy, sw, sh, op);
    return TRUE;
}

BOOL Transparent(HDC hdcDest, int x, int y, int w, int h, const Source& src, int sx, int sy, int sw, int sh,
                 COLORREF key) {
    const Dc* dst = DcOrFail(hdcDest);
    if (!dst) return FALSE;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Op op;
    op.transparent = true;
    op.key = PixelFromColor(key);
    Transfer(*dst, src, x, y, w, h, sx, sy, sw, sh, op);
    return TRUE;
}

} // namespace

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    const unsigned rop3 = (rop >> 16) & 0xFF;
    if (RopUsesSource(rop3)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Op op;
    if (!PatternOp(*dc, rop3, op)) return TRUE;
    const Rect r = Rect::Sized(x, y, width, height).Normalized().Intersect(dc->ClipBox());
    const SolidOp solid = op.rop.WithoutSource();
    SolidRect(solid.andMask == 0 ? dc->TargetOverwriting(r) : dc->Target(), r, solid);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    auto lock = Guard();
    return Stretch(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                       int srcHeight, DWORD rop) {
    auto lock = Guard();
    return Stretch(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                           int srcHeight, UINT transparent) {
    auto lock = Guard();
    const Dc* s = DcOrFail(src);
    if (!s) return FALSE;
    return Transparent(dest, x, y, width, height, {s->Target(), PixelFromColor(s->bkColor)}, srcX, srcY, srcWidth,
                       srcHeight, transparent);
}

BOOL WINAPI TransparentImage(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                             int srcHeight, COLORREF transparent) {
    return TransparentBlt(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, transparent);
}

BOOL WINAPI TransparentImage(HDC dest, int x, int y, int width, int height, HBITMAP src, int srcX, int srcY,
                             int srcWidth, int srcHeight, COLORREF transparent) {
    auto lock = Guard();
    const Bitmap* b = Find<Bitmap>(src.value, Kind::Bitmap);
    const Dc* d = FindDc(dest);
    if (!b || !d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Transparent(dest, x, y, width, height, {b->Pixels(), PixelFromColor(d->bkColor)}, srcX, srcY, srcWidth,
                       srcHeight, transparent);
}
