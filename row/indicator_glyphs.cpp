// The indicator glyphs: play/pause, next and previous, as filled polygons in
// one colour, scaled to the height of the rectangle and starting at its left
// edge. The right edge plays no part.
#include "plugin/player_row_plugin.h"

#include <math.h>

namespace {

// Every division truncates toward zero, so a rectangle whose bottom lies
// above its top gives a glyph drawn upward. The triangle's width is the
// height of an equilateral triangle of side h2, rounded up; the squares and
// the root are taken in double precision. Wide integers keep the squares of
// any height exact enough and free of overflow.
struct GlyphMetrics {
    long long L, T, h2, h4, h8, w, w2, w4;

    explicit GlyphMetrics(const RECT* rect) {
        long long H = static_cast<long long>(rect->bottom) - rect->top;
        L = rect->left;
        T = rect->top;
        h2 = H / 2;
        h4 = H / 4;
        h8 = H / 8;
        long long S2 = static_cast<long long>(ceil(pow(static_cast<double>(h2), 2.0)));
        long long S4 = static_cast<long long>(ceil(pow(static_cast<double>(h4), 2.0)));
        w = static_cast<long long>(ceil(sqrt(static_cast<double>(S2 - S4))));
        w2 = w / 2;
        w4 = w / 4;
    }
};

POINT At(long long x, long long y) {
    POINT point = {static_cast<LONG>(x), static_cast<LONG>(y)};
    return point;
}

// Fills and outlines each polygon in the colour: counts[i] points of the
// list for polygon i, in order. The device context ends with the pen and
// brush it held before; whatever could not be made is left to those.
void DrawPolygons(HDC dc, COLORREF colour, const POINT* points, const int* counts, int polygons) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ replacedPen = pen ? SelectObject(dc, pen) : NULL;
    HGDIOBJ replacedBrush = brush ? SelectObject(dc, brush) : NULL;
    for (int i = 0; i < polygons; ++i) {
        Polygon(dc, points, counts[i]);
        points += counts[i];
    }
    if (replacedPen) SelectObject(dc, replacedPen);
    if (replacedBrush) SelectObject(dc, replacedBrush);
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
}

} // namespace

void PlayerRowPlugin::DrawPlayPauseGlyph(HDC dc, const RECT* rect, COLORREF colour) {
    if (!rect) return;
    const GlyphMetrics m(rect);
    const long long top = m.T + m.h4, bottom = m.T + m.h4 + m.h2, tip = m.T + m.h2;
    const long long bar1 = m.L + m.w + m.w2, bar2 = bar1 + m.w2;
    const POINT points[] = {
        At(m.L, top),     At(m.L, bottom),         At(m.L + m.w, tip),   At(bar1, top),
        At(bar1, bottom), At(bar1 + m.w4, bottom), At(bar1 + m.w4, top), At(bar2, top),
        At(bar2, bottom), At(bar2 + m.w4, bottom), At(bar2 + m.w4, top),
    };
    const int counts[] = {3, 4, 4};
    DrawPolygons(dc, colour, points, counts, 3);
}

void PlayerRowPlugin::DrawNextGlyph(HDC dc, const RECT* rect, COLORREF colour) {
    if (!rect) return;
    const GlyphMetrics m(rect);
    const long long top = m.T + m.h4, bottom = m.T + m.h4 + m.h2, tip = m.T + m.h2;
    const long long bar = m.L + m.w + m.h8;
    const POINT points[] = {
        At(m.L, top),    At(m.L, bottom),        At(m.L + m.w, tip),  At(bar, top),
        At(bar, bottom), At(bar + m.w4, bottom), At(bar + m.w4, top),
    };
    const int counts[] = {3, 4};
    DrawPolygons(dc, colour, points, counts, 2);
}

void PlayerRowPlugin::DrawPreviousGlyph(HDC dc, const RECT* rect, COLORREF colour) {
    if (!rect) return;
    const GlyphMetrics m(rect);
    const long long top = m.T + m.h4, bottom = m.T + m.h4 + m.h2, tip = m.T + m.h2;
    const long long tipX = m.L + m.w4 + m.h8;
    // The triangle comes first, although it stands to the right of the bar.
    const POINT points[] = {
        At(tipX + m.w, top), At(tipX + m.w, bottom), At(tipX, tip),       At(m.L, top),
        At(m.L, bottom),     At(m.L + m.w4, bottom), At(m.L + m.w4, top),
    };
    const int counts[] = {3, 4};
    DrawPolygons(dc, colour, points, counts, 2);
}
