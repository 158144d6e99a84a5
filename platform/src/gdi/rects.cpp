// The rectangle helpers of the user interface.
#include <windows.h>

#include <algorithm>

namespace {

// Reversed sides count as empty too, not only a zero width or height.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

} // namespace

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}

// Negative amounts shrink, and may turn the sides round: left 0 and right 10 with dx = -6 give 6
// and 4, which Empty reports as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Built in a local before dest is written, so dest may be the same rectangle as a or b.
    // Rectangles that only share an edge do not intersect: a right of 10 against a left of 10
    // gives zero width.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(*a) || Empty(*b) || Empty(r)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle is ignored wherever it lies, so its coordinates cannot stretch the
    // result.
    if (Empty(*a)) {
        *dest = *b;
    } else if (Empty(*b)) {
        *dest = *a;
    } else {
        *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }

// Compares coordinates only, so two empty rectangles at different places are unequal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to just one.
BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}
