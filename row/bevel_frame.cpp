// A bevelled frame of one-pixel lines in three colours.
#include "row/offscreen_buffer.h"

namespace {

struct FrameLine {
    POINT from;
    POINT to;
};

// Draws the lines with one solid one-pixel pen of the colour, then selects
// back the pen that the device context held before the frame's first pen;
// the first selection that succeeds records it in originalPen.
void DrawFrameLines(HDC dc, COLORREF colour, const FrameLine* lines, int count, HGDIOBJ& originalPen) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ replaced = SelectObject(dc, pen);
    if (!originalPen) originalPen = replaced;
    for (int i = 0; i < count; ++i) {
        POINT points[2] = {lines[i].from, lines[i].to};
        Polyline(dc, points, 2);
    }
    SelectObject(dc, originalPen);
    if (pen) DeleteObject(pen);
}

} // namespace

int OffscreenBuffer::DrawBevelFrame(const RECT* rect, COLORREF outer, COLORREF innerTopLeft,
                                    COLORREF innerBottomRight) {
    if (!rect) return 0;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const FrameLine outerLines[] = {
        {{l + 1, t}, {r - 1, t}},
        {{l + 1, b - 1}, {r - 1, b - 1}},
        {{l, t + 1}, {l, b - 1}},
        {{r - 1, t + 1}, {r - 1, b - 1}},
    };
    const FrameLine topLeftLines[] = {
        {{l + 1, t + 1}, {r - 1, t + 1}},
        {{l + 1, t + 1}, {l + 1, b - 2}},
    };
    const FrameLine bottomRightLines[] = {
        {{l + 1, b - 2}, {r - 1, b - 2}},
        {{r - 2, t + 2}, {r - 2, b - 2}},
    };
    HGDIOBJ originalPen = NULL;
    DrawFrameLines(MemoryDC, outer, outerLines, 4, originalPen);
    DrawFrameLines(MemoryDC, innerTopLeft, topLeftLines, 2, originalPen);
    DrawFrameLines(MemoryDC, innerBottomRight, bottomRightLines, 2, originalPen);
    return 0;
}
