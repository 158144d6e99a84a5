#include "gdi/raster.h"
#include "gdi/scan.h"

#include <cmath>
#include <cstdlib>

namespace ce::gdi {

namespace {

// Octants 1..8, counter-clockwise in screen terms, starting from "right and
// down, x major". A line exactly between two octants belongs to the one that
// its tie rule puts it in.
int Octant(std::int64_t dx, std::int64_t dy) {
    if (dy > 0) {
        if (dx > 0) return dx > dy ? 1 : 2;
        return -dx > dy ? 4 : 3;
    }
    if (dx < 0) return -dx > -dy ? 5 : 6;
    return dx > -dy ? 8 : 7;
}

bool StepsMinorAtTie(int octant) { return octant == 3 || octant == 5 || octant == 6 || octant == 8; }

// The disc that rounds a wide pen's ends and joins: the pixels whose centre
// lies within half the width of the point; for an even width the point
// stands on the corner between four pixels.
void DiscSpans(POINT c, int width, const Rect& clip, std::vector<Span>& out) {
    const std::int64_t o = (width % 2 == 0) ? 1 : 0;
    const std::int64_t limit = static_cast<std::int64_t>(width) * width - 1; // (2dx+o)^2 + (2dy+o)^2 < limit
    const std::int64_t reach = width / 2 + 1;
    std::int64_t yFrom = std::max<std::int64_t>(c.y - reach, clip.top);
    std::int64_t yTo = std::min<std::int64_t>(c.y + reach, clip.bottom - 1);
    for (std::int64_t y = yFrom; y <= yTo; ++y) {
        std::int64_t v = 2 * (y - c.y) + o;
        std::int64_t room = limit - 1 - v * v; // (2dx+o)^2 <= room
        if (room < 0) continue;
        auto q = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
        while (q * q > room) --q;
        while ((q + 1) * (q + 1) <= room) ++q;
        // -q <= 2dx + o <= q
        std::int64_t dxFrom = -((q + o) / 2), dxTo = (q - o) >= 0 ? (q - o) / 2 : -((o - q + 1) / 2);
        std::int64_t x0 = std::max<std::int64_t>(c.x + dxFrom, clip.left);
        std::int64_t x1 = std::min<std::int64_t>(c.x + dxTo + 1, clip.right);
        if (x0 < x1) out.push_back({static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
    }
}

// The band of `width` along a..b, without its ends.
void BandSpans(POINT a, POINT b, int width, const Rect& clip, std::vector<Span>& out) {
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double length = std::hypot(dx, dy);
    if (length == 0) return;
    double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    double xs[4] = {a.x + nx, b.x + nx, b.x - nx, a.x - nx};
    double ys[4] = {a.y + ny, b.y + ny, b.y - ny, a.y - ny};
    Scratch<scan::RealEdge, kBandEdges> scratch;
    std::vector<scan::RealEdge>& edges = *scratch;
    for (int i = 0; i < 4; ++i)
        scan::AddEdge<scan::RealEdge, double>(edges, xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]);
    scan::Fill(edges, true, clip, [&out](int y, int x0, int x1) { out.push_back({y, x0, x1}); });
}

} // namespace

void LineSpans(POINT a, POINT b, const Rect& clip, SpanSink out) {
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int octant = Octant(dx, dy);
    const bool xMajor = octant == 1 || octant == 4 || octant == 5 || octant == 8;
    const std::int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    if (major == 0) return;
    const std::int64_t tie = StepsMinorAtTie(octant) ? 1 : 0;
    const std::int64_t majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
    const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int minorStep = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    const std::int64_t lo = xMajor ? clip.left : clip.top, hi = xMajor ? clip.right : clip.bottom;
    const std::int64_t minorLo = xMajor ? clip.top : clip.left, minorHi = xMajor ? clip.bottom : clip.right;

    // Pixel k (0 <= k < major) lies k steps along the major axis and m(k)
    // along the minor one; m(k) is what Bresenham's error term gives, in
    // closed form so that the part of the line inside the clip is reached
    // without walking to it.
    std::int64_t kFrom, kTo; // k in [kFrom, kTo)
    if (majorStep > 0) {
        kFrom = std::max<std::int64_t>(0, lo - majorStart);
        kTo = std::min<std::int64_t>(major, hi - majorStart);
    } else {
        kFrom = std::max<std::int64_t>(0, majorStart - hi + 1);
        kTo = std::min<std::int64_t>(major, majorStart - lo + 1);
    }
    if (kFrom >= kTo) return;
    if (minor == 0 && xMajor) {
        // A horizontal line is one span.
        if (minorStart < minorLo || minorStart >= minorHi) return;
        const std::int64_t from = majorStart + kFrom * majorStep, to = majorStart + (kTo - 1) * majorStep;
        out(static_cast<int>(minorStart), static_cast<int>(std::min(from, to)),
            static_cast<int>(std::max(from, to) + 1));
        return;
    }
    // m(k) = (2 minor k + major - 1 + tie) / (2 major): computed once at
    // kFrom, then stepped with its remainder.
    const std::int64_t denominator = 2 * major, step = 2 * minor;
    std::int64_t m, remainder;
    if (SmallFactors(step, kFrom)) {
        const std::int64_t first = step * kFrom + major - 1 + tie;
        m = first / denominator;
        remainder = first % denominator;
    } else {
        const __int128 first = static_cast<__int128>(step) * kFrom + major - 1 + tie;
        m = static_cast<std::int64_t>(first / denominator);
        remainder = static_cast<std::int64_t>(first % denominator);
    }
    for (std::int64_t k = kFrom; k < kTo; ++k) {
        if (k > kFrom) {
            remainder += step; // step <= denominator: m grows by one at most
            if (remainder >= denominator) remainder -= denominator, ++m;
        }
        std::int64_t minorAt = minorStart + m * minorStep;
        if (minorAt < minorLo || minorAt >= minorHi) continue;
        std::int64_t majorAt = majorStart + k * majorStep;
        int x = static_cast<int>(xMajor ? majorAt : minorAt), y = static_cast<int>(xMajor ? minorAt : majorAt);
        out(y, x, x + 1);
    }
}

void WideLineSpans(const POINT* points, int count, bool closed, int width, const Rect& clip, std::vector<Span>& out) {
    Scratch<Span, kWideSpans> scratch;
    std::vector<Span>& spans = *scratch;
    int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) BandSpans(points[i], points[(i + 1) % count], width, clip, spans);
    for (int i = 0; i < count; ++i) DiscSpans(points[i], width, clip, spans);
    MergeSpans(spans);
    out.insert(out.end(), spans.begin(), spans.end());
}

} // namespace ce::gdi
