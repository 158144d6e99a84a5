// Text output and measurement: ExtTextOutW, TextOutW, GetTextExtent*,
// GetTextMetricsW, GetTextFaceW.
#include "gdi/text.h"

#include "gdi/line_coverage.h"

#include <numeric>

namespace ce::gdi {

namespace {

// Whether from .. from + size lies within the range of int.
bool InRange(std::int64_t from, int size) { return from >= INT32_MIN && from + size <= INT32_MAX; }

} // namespace

RealizedFont* DcFont(Dc& dc) { return Realize(*dc.font); }

int Advances(RealizedFont& font, const WCHAR* text, int count, std::vector<int>& advances) {
    advances.assign(static_cast<std::size_t>(count), 0);
    // Summed in 64 bits, since many wide advances can exceed an int before Saturated reduces the
    // total.
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one is combined; a lone half is
        // measured as a character of its own. The bound on i + 1 keeps the look-ahead inside the
        // text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // For the pair D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The skipped
            // second unit keeps the 0 from assign.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            advances[static_cast<std::size_t>(i)] = font.Advance(c);
            total += advances[static_cast<std::size_t>(i)];
            ++i;
            continue;
        }
        advances[static_cast<std::size_t>(i)] = font.Advance(c);
        total += advances[static_cast<std::size_t>(i)];
    }
    return Saturated(total);
}

// Paints in a fixed order: background, glyphs, then underline and strikeout. The glyphs are
// blended with what is already there, so the background has to come first. Everything is cut to
// `box`, because the row primitives do no clipping.
void DrawLine(Dc& dc, RealizedFont& font, int x, int y, const WCHAR* text, int count, const std::vector<int>& advances,
              const Rect* clip) {
    const Surface& target = dc.Target();
    Rect box = dc.ClipBox();
    if (clip) box = box.Intersect(*clip);
    if (box.Empty()) return;
    const TEXTMETRICW& tm = font.Metrics();
    // The 64-bit start value makes accumulate add in 64 bits; a plain 0 would add in int and could
    // overflow.
    const int width = Saturated(std::accumulate(advances.begin(), advances.end(), std::int64_t(0)));
    if (dc.bkMode == OPAQUE) {
        Rect cell = Rect::Sized(x, y, width, tm.tmHeight).Intersect(box);
        if (!cell.Empty()) SolidRect(target, cell, SolidOp::Copy(dc.DevicePixel(dc.bkColor)));
    }
    const Pixel colour = dc.DevicePixel(dc.textColor);
    const std::int64_t baseline = std::int64_t(y) + tm.tmAscent;
    // The whole-line mask is asked for only when `font` is the DC's own realized font, as the call
    // takes that font's owning pointer. Any other font, or a null answer, leads to the glyph by
    // glyph path below.
    const LineCoverage* line =
        dc.font->realized.get() == &font ? CoverageOfLine(dc.font->realized, text, count, advances) : nullptr;
    // Rect::Sized adds in plain int, so both edges of the mask have to fit before the casts.
    if (line && InRange(x + std::int64_t(line->left), line->width) && InRange(baseline + line->top, line->height)) {
        // Nothing saturates: the mask stands where its glyphs would.
        const Rect at = Rect::Sized(static_cast<int>(x + line->left), static_cast<int>(baseline + line->top),
                                    line->width, line->height);
        const Rect visible = at.Intersect(box);
        for (int row = visible.top; row < visible.bottom; ++row) {
            const LineCoverage::Row& covered = line->rows[static_cast<std::size_t>(row - at.top)];
            // The row's covered columns count from the mask's left edge. With at.left 10, columns
            // 2 to 8 and a visible range of 0 to 15, pixels 12 to 14 are blended, starting at
            // column 2 of the mask row.
            const int from = std::max(visible.left, at.left + covered.first);
            const int to = std::min(visible.right, at.left + covered.end);
            if (from < to)
                BlendRect(target, {from, row, to, row + 1},
                          line->coverage.data() + static_cast<std::ptrdiff_t>(row - at.top) * line->width +
                              (from - at.left),
                          line->width, colour);
        }
    } else {
        // Each glyph is clipped by itself, and the coverage pointer is moved by the rows and
        // columns cut off at the top and left. g.top counts upwards from the baseline, hence the
        // subtraction.
        ForEachGlyph(font, text, count, advances, [&](const Glyph& g, std::int64_t pen) {
            const Rect at = Rect::Sized(Saturated(x + pen + g.left), Saturated(baseline - g.top), g.width, g.height);
            const Rect visible = at.Intersect(box);
            if (!visible.Empty())
                BlendRect(target, visible,
                          g.coverage.data() + static_cast<std::ptrdiff_t>(visible.top - at.top) * g.width +
                              (visible.left - at.left),
                          g.width, colour);
        });
    }
    const LOGFONTW& log = dc.font->log;
    // `top` counts downwards from the baseline. The bar spans the summed advances, not the inked
    // pixels, so trailing spaces are underlined too and a zero width draws nothing.
    auto bar = [&](int top, int thickness) {
        Rect r = Rect::Sized(x, Saturated(baseline + top), width, thickness).Intersect(box);
        if (!r.Empty()) SolidRect(target, r, SolidOp::Copy(colour));
    };
    if (log.lfUnderline) bar(font.underlineTop, font.underlineThickness);
    if (log.lfStrikeOut) bar(font.strikeoutTop, font.strikeoutThickness);
}

} // namespace ce::gdi

using namespace ce::gdi;

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc || !metrics) return FALSE;
    RealizedFont* font = DcFont(*dc);
    if (!font) return FALSE;
    *metrics = font->Metrics();
    // These two come from the selected logical font and are written to the caller's copy, so the
    // realized font's own metrics stay as they were.
    metrics->tmUnderlined = dc->font->log.lfUnderline ? 255 : 0;
    metrics->tmStruckOut = dc->font->log.lfStrikeOut ? 255 : 0;
    return TRUE;
}

int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return 0;
    RealizedFont* font = DcFont(*dc);
    if (!font) return 0;
    const std::u16string& name = font->Family();
    // Without a buffer the answer is the size needed, terminator included, and count is ignored.
    if (!face) return static_cast<int>(name.size()) + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is kept for the terminator. For "Courier New" and a count of 5, "Cour" and a zero
    // are written and 5 is returned; a count of 12 or more takes the whole name.
    int n = std::min(count - 1, static_cast<int>(name.size()));
    std::copy_n(name.data(), n, face);
    face[n] = 0;
    return n + 1;
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT widths,
                                  LPSIZE size) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    // A negative count fails without a reason, as Win32 does.
    if (count < 0) return FALSE;
    // A null text is accepted with a count of 0, since nothing is then read from it.
    if ((!text && count > 0) || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = DcFont(*dc);
    if (!font) return FALSE;
    std::vector<int> advances;
    int total = Advances(*font, text, count, advances);
    std::int64_t sum = 0;
    int fitting = 0;
    for (int i = 0; i < count; ++i) {
        sum += advances[static_cast<std::size_t>(i)];
        if (widths) widths[i] = Saturated(sum);
        // A negative maxExtent means no limit. With advances 7, 7, 7 and a limit of 15 the sums
        // are 7, 14, 21, so 2 units fit, while the size still covers all three. A surrogate pair
        // is not split, as its second unit adds 0.
        if (maxExtent < 0 || sum <= maxExtent) fitting = i + 1;
    }
    if (fit) *fit = fitting;
    // An empty text has no height either, as on the recorded platform.
    *size = {total, count > 0 ? font->Metrics().tmHeight : 0};
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    // The limit of 0 affects only the fit count, which is not asked for, so the size is that of
    // the whole text.
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    // The upper bound keeps the later cast of count to int from turning negative.
    if ((!text && count > 0) || count > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = DcFont(*dc);
    if (!font) return FALSE;
    Rect bounds;
    if (rect) bounds = Rect::From(*rect);
    // This fill depends on the option alone, not on the DC's background mode, and happens even for
    // an empty text. It precedes DrawLine so that the text lands on top. A rectangle with swapped
    // edges counts as empty and fills nothing.
    if (rect && (options & ETO_OPAQUE)) {
        Rect r = bounds.Intersect(dc->ClipBox());
        if (!r.Empty()) SolidRect(dc->Target(), r, SolidOp::Copy(dc->DevicePixel(dc->bkColor)));
    }
    const int n = static_cast<int>(count);
    std::vector<int> advances;
    // The caller's spacing replaces the font's advances entirely and must hold one entry for each
    // UTF-16 unit, the second half of a surrogate pair included.
    if (dx)
        advances.assign(dx, dx + n);
    else
        Advances(*font, text, n, advances);
    DrawLine(*dc, *font, x, y, text, n, advances, rect && (options & ETO_CLIPPED) ? &bounds : nullptr);
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // Tested before the cast to UINT, which would turn -1 into 0xFFFFFFFF. It also comes before
    // the DC lookup, so a negative count reports a bad parameter even when the DC is invalid.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
