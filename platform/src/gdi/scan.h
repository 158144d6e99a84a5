// The scan converter shared by polygons and wide pens.
//
// An edge covers the rows y with top <= y < bottom; on a row it crosses at
// x, and the pixels from ceil(left crossing) up to, not including,
// ceil(right crossing) are inside. Edges of integer polygons are computed
// exactly; those of wide pens in double precision.
#pragma once

#include "gdi/raster.h"
#include "gdi/values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ce::gdi::scan {

// Clamps a 64-bit coordinate into the range of int, keeping it outside any
// clip rectangle it lay outside of.
inline int ClampToInt(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lo, hi));
}

struct IntEdge {
    std::int64_t x0, y0, x1, y1; // y0 < y1
    int direction;               // +1 downwards, -1 upwards

    std::int64_t Top() const { return y0; }
    std::int64_t Bottom() const { return y1; }
    // ceil(x0 + (y - y0) * (x1 - x0) / (y1 - y0)), exactly, for y in
    // [Top, Bottom). Asked for row after row, as Fill does, it steps from the
    // previous row's answer without dividing.
    std::int64_t CeilX(std::int64_t y) const {
        const std::int64_t den = y1 - y0;
        if (y != at_.y + 1 || at_.y == kNowhere) {
            const std::int64_t dx = x1 - x0;
            if (SmallFactors(y - y0, dx)) {
                const std::int64_t num = (y - y0) * dx;
                std::int64_t q = num / den;
                if (num % den != 0 && num > 0) ++q;
                at_.q = q;
                at_.rem = q * den - num;
            } else {
                const __int128 num = static_cast<__int128>(y - y0) * dx;
                __int128 q = num / den;
                if (num % den != 0 && num > 0) ++q;
                at_.q = static_cast<std::int64_t>(q); // |q| <= |dx|: y - y0 < den
                at_.rem = static_cast<std::int64_t>(q * den - num);
            }
            at_.stepQ = dx / den - (dx % den < 0 ? 1 : 0);
            at_.stepR = dx - at_.stepQ * den;
        } else {
            // num grows by dx = stepQ * den + stepR, 0 <= stepR < den.
            const std::int64_t t = at_.stepR - at_.rem;
            at_.q += at_.stepQ + (t > 0 ? 1 : 0);
            at_.rem = t > 0 ? den - t : -t;
        }
        at_.y = y;
        return x0 + at_.q;
    }

    static constexpr std::int64_t kNowhere = std::numeric_limits<std::int64_t>::min();
    // The last row answered: q = ceil(num / den) and rem = q * den - num.
    struct Step {
        std::int64_t y = kNowhere, q = 0, rem = 0, stepQ = 0, stepR = 0;
    };
    mutable Step at_{};
};

struct RealEdge {
    double x0, y0, x1, y1;
    int direction;

    std::int64_t Top() const { return static_cast<std::int64_t>(std::ceil(y0)); }
    std::int64_t Bottom() const { return static_cast<std::int64_t>(std::ceil(y1)); }
    std::int64_t CeilX(std::int64_t y) const {
        double x = x0 + (static_cast<double>(y) - y0) * (x1 - x0) / (y1 - y0);
        return static_cast<std::int64_t>(std::ceil(x));
    }
};

// Gives emit(y, x0, x1) the spans inside the edges on the rows of clip, row
// by row, for ALTERNATE (winding != 0 counted modulo 2) or WINDING (non-zero)
// filling.
template <class Edge, class Emit>
void Fill(const std::vector<Edge>& edges, bool winding, const Rect& clip, Emit&& out) {
    if (edges.empty() || clip.Empty()) return;
    std::int64_t top = edges[0].Top(), bottom = edges[0].Bottom();
    for (const Edge& e : edges) {
        top = std::min(top, e.Top());
        bottom = std::max(bottom, e.Bottom());
    }
    top = std::max<std::int64_t>(top, clip.top);
    bottom = std::min<std::int64_t>(bottom, clip.bottom);
    Scratch<std::pair<std::int64_t, int>, kCrossings> scratch;
    std::vector<std::pair<std::int64_t, int>>& crossings = *scratch;
    crossings.resize(edges.size()); // room for a crossing of every edge, so that rows need no growing
    for (std::int64_t y = top; y < bottom; ++y) {
        std::size_t n = 0;
        for (const Edge& e : edges)
            if (y >= e.Top() && y < e.Bottom()) crossings[n++] = {e.CeilX(y), e.direction};
        auto emit = [&](std::int64_t from, std::int64_t to) {
            int x0 = ClampToInt(std::max<std::int64_t>(from, clip.left));
            int x1 = ClampToInt(std::min<std::int64_t>(to, clip.right));
            if (x0 < x1) out(static_cast<int>(y), x0, x1);
        };
        if (n == 2) {
            // A closed figure crosses a row as often upwards as downwards:
            // two crossings bound one inside run in either fill mode.
            emit(std::min(crossings[0].first, crossings[1].first), std::max(crossings[0].first, crossings[1].first));
            continue;
        }
        std::sort(crossings.begin(), crossings.begin() + static_cast<std::ptrdiff_t>(n));
        int count = 0;
        std::int64_t start = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [x, direction] = crossings[i];
            bool wasInside = winding ? count != 0 : (count & 1) != 0;
            count += winding ? direction : 1;
            bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!wasInside && inside) {
                start = x;
            } else if (wasInside && !inside) {
                emit(start, x);
            }
        }
    }
}

// The edge from a to b, or nothing for a horizontal one.
template <class Edge, class Coord>
void AddEdge(std::vector<Edge>& edges, Coord ax, Coord ay, Coord bx, Coord by) {
    if (ay == by) return;
    if (ay < by)
        edges.push_back({ax, ay, bx, by, +1});
    else
        edges.push_back({bx, by, ax, ay, -1});
}

} // namespace ce::gdi::scan
