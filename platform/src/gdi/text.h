// Single lines of text: measuring and drawing with a DC's font.
#pragma once

#include "gdi/fonts.h"

#include <vector>

namespace ce::gdi {

// The realized font of the DC's selected font; null (last error set) when
// it cannot be had.
RealizedFont* DcFont(Dc& dc);

// The advance of each UTF-16 unit of text (the second unit of a surrogate
// pair advances 0); answers their sum.
int Advances(RealizedFont& font, const WCHAR* text, int count, std::vector<int>& advances);

// Draws a line of text whose cell has its top left at (x, y), in the DC's
// text colour, with the background box when the DC's mode is OPAQUE, the
// font's underline and strikeout, clipped also to `clip` when given.
// advances: from Advances, or the caller's own spacing.
void DrawLine(Dc& dc, RealizedFont& font, int x, int y, const WCHAR* text, int count, const std::vector<int>& advances,
              const Rect* clip);

} // namespace ce::gdi
