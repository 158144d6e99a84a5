// Rasterizers: what pixels a line, a polygon or a wide pen covers.
//
// Each appends spans that lie inside `clip` (already the intersection of the
// surface and the DC's clip area), so that the primitives below need no
// clipping of their own. Coordinates are 32-bit and may lie far outside the
// clip; the work done is bounded by the clip's size.
#pragma once

#include "gdi/values.h"

#include <vector>

namespace ce::gdi {

// The one-pixel line from a up to, not including, b, as Win32 draws it:
// Bresenham's choice of pixels, where a tie between two pixels goes by the
// line's direction (the minor axis steps at a tie in four of the eight
// octants), so that a line and its reverse may differ.
void LineSpans(POINT a, POINT b, const Rect& clip, std::vector<Span>& out);

// The pixels whose top-left corner (the integer point) lies inside the
// polygon, the left and top edges counting as inside and the right and bottom
// ones not. fillMode: ALTERNATE or WINDING.
void PolygonSpans(const POINT* points, int count, int fillMode, const Rect& clip, std::vector<Span>& out);

// A pen wider than one pixel through the points (closing the figure when
// `closed`): a band of the pen's width along every segment, with round ends
// and joins. Every pixel appears once.
void WideLineSpans(const POINT* points, int count, bool closed, int width, const Rect& clip, std::vector<Span>& out);

// Sorts spans by row and left end and unites those that overlap or touch.
void MergeSpans(std::vector<Span>& spans);

} // namespace ce::gdi
