// The spans of the figures drawn last, kept: a row paints the same few small
// polygons and lines again and again, and finding their spans costs more
// than painting them.
//
// A figure is named by every input of its rasterizing (a key of integers:
// what is drawn, the clip, the points); only figures of a few points with a
// few spans are kept, a handful of them. The GDI lock guards the memo.
#pragma once

#include "gdi/raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace ce::gdi {

// The name of a figure: what is drawn, the clip, then the points.
class FigureKey {
public:
    static constexpr int kMaxPoints = 16;
    // Whether a figure of `points` points has a key.
    static constexpr bool Fits(int points) { return points > 0 && points <= kMaxPoints; }

    FigureKey(int what, const Rect& clip) : values_{what, clip.left, clip.top, clip.right, clip.bottom} {}
    // Fits(count) must hold.
    void Add(const POINT* points, int count) {
        for (int i = 0; i < count; ++i) {
            values_[length_++] = points[i].x;
            values_[length_++] = points[i].y;
        }
    }
    friend bool operator==(const FigureKey& a, const FigureKey& b) {
        return a.length_ == b.length_ &&
               std::equal(a.values_.begin(), a.values_.begin() + a.length_, b.values_.begin());
    }

private:
    static constexpr std::size_t kHead = 5;
    std::array<int, kHead + 2 * kMaxPoints> values_{};
    std::size_t length_ = kHead;
};

// Calls paint(spans) with the spans that make(SpanSink) gives for the figure
// `key`: those kept from an earlier call with the same key, else made now
// (and kept when there are few).
template <class Make, class Paint>
void WithSpans(const FigureKey& key, Make make, Paint paint);

namespace memo {
struct Entry {
    FigureKey key{-1, {}}; // -1: unused
    std::vector<Span> spans;
};
// The entry for `key`: the kept one (found = true), else one to fill.
Entry& Find(const FigureKey& key, bool& found);
// After a new entry's spans were used: keeps it only when small.
void Settle(Entry& entry);
} // namespace memo

template <class Make, class Paint>
void WithSpans(const FigureKey& key, Make make, Paint paint) {
    bool found = false;
    memo::Entry& entry = memo::Find(key, found);
    if (!found) {
        auto append = [&entry](int y, int x0, int x1) { entry.spans.push_back({y, x0, x1}); };
        make(SpanSink(append));
    }
    paint(entry.spans);
    if (!found) memo::Settle(entry);
}

} // namespace ce::gdi
