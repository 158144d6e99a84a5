/*
 * Turns a polygon into edges for the shared scan converter, and reduces unordered, overlapping
 * spans to sorted, disjoint ones.
 */
#include "gdi/raster.h"
#include "gdi/scan.h"

namespace ce::gdi {

void PolygonSpans(const POINT* points, int count, int fillMode, const Rect& clip, SpanSink out) {
    Scratch<scan::IntEdge, kPolygonEdges> scratch;
    std::vector<scan::IntEdge>& edges = *scratch;
    edges.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        // The modulo joins the last point to the first, so the figure is closed, as Fill's
        // two-crossing shortcut requires.
        const POINT& b = points[(i + 1) % count];
        scan::AddEdge<scan::IntEdge, std::int64_t>(edges, a.x, a.y, b.x, b.y);
    }
    scan::Fill(edges, fillMode == WINDING, clip, out);
}

void MergeSpans(std::vector<Span>& spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    std::size_t kept = 0;
    for (const Span& s : spans) {
        // Touching spans unite too: [2,5) and [5,9) on one row become [2,9). Writing in place
        // works because kept never passes the span being read.
        if (kept > 0 && spans[kept - 1].y == s.y && s.x0 <= spans[kept - 1].x1) {
            spans[kept - 1].x1 = std::max(spans[kept - 1].x1, s.x1);
            continue;
        }
        spans[kept++] = s;
    }
    spans.resize(kept);
}

} // namespace ce::gdi
