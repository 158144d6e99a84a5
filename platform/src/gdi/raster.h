// Rasterizers: what pixels a line, a polygon or a wide pen covers.
//
// Each gives spans that lie inside `clip` (already the intersection of the
// surface and the DC's clip area), so that the primitives below need no
// clipping of their own. Coordinates are 32-bit and may lie far outside the
// clip; the work done is bounded by the clip's size.
#pragma once

#include "gdi/values.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace ce::gdi {

// A vector that calls use again and again instead of allocating their own,
// lent out empty; one that a call made large is given back to the allocator
// afterwards. The GDI lock, which every caller of the rasterizers holds,
// guards it. Each place that borrows one names its own Use, so that a
// borrower may call another.
template <class T, int Use>
class Scratch {
public:
    Scratch() : v_(Slot()) { v_.clear(); }
    ~Scratch() {
        if (v_.capacity() > kKept) std::vector<T>().swap(v_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    static constexpr std::size_t kKept = 4096;
    // Never destroyed: a thread may draw while the process ends.
    static std::vector<T>& Slot() {
        static auto* v = new std::vector<T>;
        return *v;
    }
    std::vector<T>& v_;
};

// Whether a * b stays far inside 64 bits (each below 2^31 in size), so
// that a product of drawing coordinates is divided without 128-bit
// arithmetic, as it almost always can be.
constexpr bool SmallFactors(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t kLimit = std::int64_t(1) << 31;
    return a > -kLimit && a < kLimit && b > -kLimit && b < kLimit;
}

// The borrowers of scratch vectors.
enum ScratchUse { kStrokeSpans, kWideSpans, kPolygonEdges, kBandEdges, kCrossings };

// Where a rasterizer puts its spans, one call (y, x0, x1) each: a reference
// to the caller's callable, so that spans can be painted as they are found
// instead of being collected first.
class SpanSink {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SpanSink>>>
    SpanSink(const F& f) // NOLINT(google-explicit-constructor): a sink stands for its callable
        : self_(&f),
          call_([](const void* self, int y, int x0, int x1) { (*static_cast<const F*>(self))(y, x0, x1); }) {}
    void operator()(int y, int x0, int x1) const { call_(self_, y, x0, x1); }

private:
    const void* self_;
    void (*call_)(const void*, int, int, int);
};

// The one-pixel line from a up to, not including, b, as Win32 draws it:
// Bresenham's choice of pixels, where a tie between two pixels goes by the
// line's direction (the minor axis steps at a tie in four of the eight
// octants), so that a line and its reverse may differ.
// Every pixel comes once, as a span of its own, or the whole line as one
// span when it is horizontal.
void LineSpans(POINT a, POINT b, const Rect& clip, SpanSink out);

// The pixels whose top-left corner (the integer point) lies inside the
// polygon, the left and top edges counting as inside and the right and bottom
// ones not. fillMode: ALTERNATE or WINDING.
// Row by row, from the top.
void PolygonSpans(const POINT* points, int count, int fillMode, const Rect& clip, SpanSink out);

// A pen wider than one pixel through the points (closing the figure when
// `closed`): a band of the pen's width along every segment, with round ends
// and joins. Every pixel appears once.
void WideLineSpans(const POINT* points, int count, bool closed, int width, const Rect& clip, std::vector<Span>& out);

// Sorts spans by row and left end and unites those that overlap or touch.
void MergeSpans(std::vector<Span>& spans);

} // namespace ce::gdi
