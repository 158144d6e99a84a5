// Two-colour gradients drawn as one-pixel lines, one pen per line.
#include "row/offscreen_buffer.h"

namespace {

// Lines needed to cover the rectangle in the direction; -1 for a direction
// that does not exist. Wide arithmetic, so that no rectangle overflows.
long long GradientSteps(const RECT& rect, int direction) {
    long long width = static_cast<long long>(rect.right) - rect.left;
    long long height = static_cast<long long>(rect.bottom) - rect.top;
    switch (direction) {
    case GradientTopToBottom: return height;
    case GradientLeftToRight: return width;
    case GradientTopLeftToBottomRight:
    case GradientTopRightToBottomLeft: return width + height - 1;
    default: return -1;
    }
}

// A value held as a double. On 32-bit x86 the compiler may keep
// floating-point intermediates on the x87 unit at 80 bits, where a product
// such as 3 x (2 / 6) stays just below the whole number that a double rounds
// it to, and truncation then gives one less. Storing through a volatile
// double rounds on every processor and compiler, with no need for SSE2
// (which an x86 phone may lack) and no build flag to remember.
double AsDouble(double value) {
    volatile double stored = value;
    return stored;
}

// One colour channel: its start value and its change per line, each step
// rounded to a double after the multiplication and after the addition.
struct Channel {
    double start;
    double increment;

    Channel(BYTE from, BYTE to, long long steps)
        : start(from),
          increment(AsDouble((static_cast<double>(to) - static_cast<double>(from)) / static_cast<double>(steps))) {}

    DWORD At(long long step) const {
        double value = AsDouble(AsDouble(static_cast<double>(step) * increment) + start);
        return static_cast<DWORD>(static_cast<long long>(value)) & 0xFF;
    }
};

} // namespace

int OffscreenBuffer::FillGradient(HDC dc, const RECT* rect, COLORREF start, COLORREF end, int direction) {
    if (!dc || !rect) return 87;
    long long steps = GradientSteps(*rect, direction);
    if (steps <= 0) return 0;
    Channel red(GetRValue(start), GetRValue(end), steps);
    Channel green(GetGValue(start), GetGValue(end), steps);
    Channel blue(GetBValue(start), GetBValue(end), steps);

    const long long left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    long long a = 0;
    long long b = 0;
    HPEN pen = NULL;
    for (long long i = 0; i < steps; ++i) {
        COLORREF colour = red.At(i) | green.At(i) << 8 | blue.At(i) << 16;
        long long x0, y0, x1, y1;
        switch (direction) {
        case GradientTopToBottom: x0 = left, y0 = top + i, x1 = right, y1 = top + i; break;
        case GradientLeftToRight: x0 = left + i, y0 = top, x1 = left + i, y1 = bottom; break;
        case GradientTopLeftToBottomRight:
            if (left + i <= right) {
                x0 = left + i, y0 = top;
            } else {
                x0 = right, y0 = top + ++a;
            }
            if (top + i <= bottom) {
                x1 = left, y1 = top + i;
            } else {
                x1 = left + ++b, y1 = bottom;
            }
            break;
        default: // GradientTopRightToBottomLeft
            if (right - i >= left) {
                x0 = right - i, y0 = top;
            } else {
                x0 = left, y0 = top + ++a;
            }
            if (top + i <= bottom) {
                x1 = right, y1 = top + i;
            } else {
                x1 = right - ++b, y1 = bottom;
            }
            break;
        }
        if (pen) DeleteObject(pen);
        pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ replaced = SelectObject(dc, pen);
        POINT line[2] = {{static_cast<LONG>(x0), static_cast<LONG>(y0)},
                         {static_cast<LONG>(x1), static_cast<LONG>(y1)}};
        Polyline(dc, line, 2);
        SelectObject(dc, replaced);
    }
    if (pen) DeleteObject(pen);
    return 0;
}

int OffscreenBuffer::FillGradient(const RECT* rect, COLORREF start, COLORREF end, int direction) {
    return FillGradient(MemoryDC, rect, start, end, direction);
}
