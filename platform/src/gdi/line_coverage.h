// The coverage of a whole line of text: the glyphs' bitmaps set side by
// side in one mask, so that a line drawn again is blended row by row in one
// pass instead of glyph by glyph.
//
// A line whose glyphs cover some pixel twice has no such mask (blending the
// two glyphs one after the other is not blending one mask); it is drawn
// glyph by glyph. The masks of the lines drawn last are kept, a few of them,
// with the font they were made for; the GDI lock guards them.
#pragma once

#include "gdi/fonts.h"

#include <memory>
#include <vector>

namespace ce::gdi {

struct LineCoverage {
    // The mask's top left, from the pen's start on the baseline.
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage; // width x height
    // The covered columns of each row: from first up to, not including, end
    // (first == end when the row is uncovered).
    struct Row {
        int first, end;
    };
    std::vector<Row> rows;
};

// Calls f(glyph, offset) for each glyph of the line, offset being its pen
// position from the line's start: a surrogate pair is one glyph, advanced by
// the advance of its first unit.
template <class F>
void ForEachGlyph(RealizedFont& font, const WCHAR* text, int count, const std::vector<int>& advances, F f) {
    std::int64_t pen = 0;
    for (int i = 0; i < count; ++i) {
        char32_t c = text[i];
        const int advance = advances[static_cast<std::size_t>(i)];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(font.Render(c), pen);
        pen += advance;
    }
}

// The mask of the line (text, count units, with these advances) in the
// font; null when the line has none or is too long to keep.
const LineCoverage* CoverageOfLine(const std::shared_ptr<RealizedFont>& font, const WCHAR* text, int count,
                                   const std::vector<int>& advances);

} // namespace ce::gdi
