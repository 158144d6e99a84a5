// The indicator glyphs on real pixels: each glyph is compared with the
// polygons it is made of, drawn directly, and at a height of 20 with the
// pixels that an independent Win32 implementation drew for those polygons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "plugin/player_row_plugin.h"
#include "support/canvas.h"
#include "support/gdi_count.h"

namespace {

using Glyph = void (*)(HDC, const RECT*, COLORREF);
using Polygons = std::vector<std::vector<POINT>>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0x20, 0x60, 0xC0);

// The expected points are written out as numbers, so the table does not depend on the arithmetic
// of the glyph code. In the rows, h2, h4 and h8 are the height divided by 2, 4 and 8 with the
// fraction dropped, and w is the root of h2 * h2 - h4 * h4, rounded up. Height 20 gives 10, 5, 2
// and the root of 75, so w is 9, with w2 4 and w4 2.
struct GlyphCase {
    const char* name;
    Glyph glyph;
    int height;
    Polygons polygons; // relative to (L, T), in drawing order
};

// Shapes run from h4 down to h4 + h2, with the triangle's tip at h2: 5, 15 and 10 for height 20.
// Bars are w4 wide. Play/pause starts them at w + w2 and w + 2 * w2 (13 and 17), next at w + h8
// (11). Previous has its bar at 0, its tip at w4 + h8 (4) and its base w further right (13). A new
// height needs all its points worked out this way.
const GlyphCase kCases[] = {
    {"play/pause H=20",
     &PlayerRowPlugin::DrawPlayPauseGlyph,
     20,
     {{{0, 5}, {0, 15}, {9, 10}}, {{13, 5}, {13, 15}, {15, 15}, {15, 5}}, {{17, 5}, {17, 15}, {19, 15}, {19, 5}}}},
    {"next H=20",
     &PlayerRowPlugin::DrawNextGlyph,
     20,
     {{{0, 5}, {0, 15}, {9, 10}}, {{11, 5}, {11, 15}, {13, 15}, {13, 5}}}},
    {"previous H=20",
     &PlayerRowPlugin::DrawPreviousGlyph,
     20,
     {{{13, 5}, {13, 15}, {4, 10}}, {{0, 5}, {0, 15}, {2, 15}, {2, 5}}}},
    // h2 8, h4 4, h8 2, w 7 (root of 48), w2 3, w4 1
    {"play/pause H=16",
     &PlayerRowPlugin::DrawPlayPauseGlyph,
     16,
     {{{0, 4}, {0, 12}, {7, 8}}, {{10, 4}, {10, 12}, {11, 12}, {11, 4}}, {{13, 4}, {13, 12}, {14, 12}, {14, 4}}}},
    {"next H=16",
     &PlayerRowPlugin::DrawNextGlyph,
     16,
     {{{0, 4}, {0, 12}, {7, 8}}, {{9, 4}, {9, 12}, {10, 12}, {10, 4}}}},
    {"previous H=16",
     &PlayerRowPlugin::DrawPreviousGlyph,
     16,
     {{{10, 4}, {10, 12}, {3, 8}}, {{0, 4}, {0, 12}, {1, 12}, {1, 4}}}},
    // h2 9, h4 4, h8 2, w 9 (root of 65), w2 4, w4 2
    {"play/pause H=18",
     &PlayerRowPlugin::DrawPlayPauseGlyph,
     18,
     {{{0, 4}, {0, 13}, {9, 9}}, {{13, 4}, {13, 13}, {15, 13}, {15, 4}}, {{17, 4}, {17, 13}, {19, 13}, {19, 4}}}},
    {"next H=18",
     &PlayerRowPlugin::DrawNextGlyph,
     18,
     {{{0, 4}, {0, 13}, {9, 9}}, {{11, 4}, {11, 13}, {13, 13}, {13, 4}}}},
    {"previous H=18",
     &PlayerRowPlugin::DrawPreviousGlyph,
     18,
     {{{13, 4}, {13, 13}, {4, 9}}, {{0, 4}, {0, 13}, {2, 13}, {2, 4}}}},
    // every metric 0: every point is (L, T)
    {"play/pause H=0",
     &PlayerRowPlugin::DrawPlayPauseGlyph,
     0,
     {{{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {"next H=1", &PlayerRowPlugin::DrawNextGlyph, 1, {{{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {"previous H=1",
     &PlayerRowPlugin::DrawPreviousGlyph,
     1,
     {{{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    // bottom above top: h2 -10, h4 -5, h8 -2 and still w 9, drawn upward
    {"play/pause H=-20",
     &PlayerRowPlugin::DrawPlayPauseGlyph,
     -20,
     {{{0, -5}, {0, -15}, {9, -10}},
      {{13, -5}, {13, -15}, {15, -15}, {15, -5}},
      {{17, -5}, {17, -15}, {19, -15}, {19, -5}}}},
    {"next H=-20",
     &PlayerRowPlugin::DrawNextGlyph,
     -20,
     {{{0, -5}, {0, -15}, {9, -10}}, {{7, -5}, {7, -15}, {9, -15}, {9, -5}}}},
    {"previous H=-20",
     &PlayerRowPlugin::DrawPreviousGlyph,
     -20,
     {{{9, -5}, {9, -15}, {0, -10}}, {{0, -5}, {0, -15}, {2, -15}, {2, -5}}}},
};

// An origin away from (0, 0) exposes a glyph that ignores the rectangle's left or top. With the
// top at 25 of 50 rows there is room both ways: height 20 reaches from row 30 to 40, height -20
// from row 20 up to 10.
constexpr int kLeft = 12;
constexpr int kTop = 25;

void DrawReference(HDC dc, const Polygons& polygons, COLORREF colour) {
    // Pen and brush share one colour, so outline and filling become one solid shape. The outline
    // includes the end points: a bar from x 13 to 15 covers three columns.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    for (const std::vector<POINT>& polygon : polygons) {
        std::vector<POINT> points;
        for (POINT p : polygon) {
            points.push_back(POINT{p.x + kLeft, p.y + kTop});
        }
        Polygon(dc, points.data(), static_cast<int>(points.size()));
    }
    // The old pen and brush go back first, because GDI objects must not be deleted while a device
    // context still has them selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(IndicatorGlyphs, DrawThePolygonsOfTheirMetrics) {
    for (const GlyphCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(50, 50, kWhite);
        Canvas expected(50, 50, kWhite);
        // The right edge plays no part: here it lies left of the glyph.
        RECT rect = {kLeft, kTop, kLeft - 7, kTop + c.height};
        c.glyph(drawn.Dc(), &rect, kInk);
        DrawReference(expected.Dc(), c.polygons, kInk);
        // Comparing the joined pictures as values makes a failure print both of them; SameAs then
        // compares the canvases themselves.
        EXPECT_EQ(Joined(drawn.Picture()), Joined(expected.Picture()));
        EXPECT_TRUE(drawn.SameAs(expected));
    }
}

TEST(IndicatorGlyphs, OfHeightZeroOrOneDrawNothing) {
    for (const GlyphCase& c : kCases) {
        // Only the rows of height 0 and 1 are taken from the table, one for each glyph. Comparing
        // with a blank canvas adds something to the test above, which would also pass if glyph and
        // reference both left a stray dot.
        if (c.height != 0 && c.height != 1) {
            continue;
        }
        SCOPED_TRACE(c.name);
        Canvas drawn(50, 50, kWhite);
        RECT rect = {kLeft, kTop, kLeft + 30, kTop + c.height};
        c.glyph(drawn.Dc(), &rect, kInk);
        Canvas blank(50, 50, kWhite);
        EXPECT_TRUE(drawn.SameAs(blank));
    }
}

// The pixels that the independent implementation drew for one Polygon case
// of the recorded vectors, moved by (dx, dy).
std::set<std::pair<int, int>> RecordedPolygon(const nlohmann::json& vectors, const std::string& prefix, int dx,
                                              int dy) {
    for (const nlohmann::json& c : vectors["cases"]) {
        // rfind with position 0 matches only at the start of the name. The blank that callers put
        // after the label matters: "a1 " does not match a name that begins with "a10". The first
        // match wins.
        if (c["name"].get<std::string>().rfind(prefix, 0) == 0) {
            std::set<std::pair<int, int>> pixels;
            for (const nlohmann::json& p : c["pixels"]["changed"]) {
                pixels.insert({p[0].get<int>() + dx, p[1].get<int>() + dy});
            }
            return pixels;
        }
    }
    // The failure is recorded without ending the test, and the empty set lets the caller build its
    // table and go on to compare the glyphs.
    ADD_FAILURE() << "no recorded case " << prefix;
    return {};
}

TEST(IndicatorGlyphs, OfHeightTwentyMatchRecordedPixels) {
    const char* dir = std::getenv("QTP_VECTORS_DIR");
    // A missing variable or file fails the test instead of skipping it, so a run without the
    // vectors cannot pass unnoticed.
    ASSERT_NE(dir, nullptr);
    std::ifstream file(std::string(dir) + "/gdi_pixels.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json vectors = nlohmann::json::parse(file);

    // Recorded black-on-white at the origin: a1 the right-pointing
    // triangle, a2 the left-pointing one, a3 the bar at x 13..15.
    auto unite = [](std::vector<std::set<std::pair<int, int>>> parts) {
        // A set keeps a pixel once even if two polygons cover it, which is all that can be seen of
        // it on the canvas.
        std::set<std::pair<int, int>> all;
        for (const auto& part : parts) {
            all.insert(part.begin(), part.end());
        }
        return all;
    };
    struct Recorded {
        const char* name;
        Glyph glyph;
        std::set<std::pair<int, int>> pixels;
    };
    // One recorded bar at x 13 serves for all the bars through its shift: 4 moves it to 17 for the
    // second pause bar, -2 to 11 for next and -13 to 0 for previous. The triangles need no shift,
    // as a2 already has its tip at 4 and its base at 13.
    const Recorded recorded[] = {
        {"play/pause", &PlayerRowPlugin::DrawPlayPauseGlyph,
         unite({RecordedPolygon(vectors, "a1 ", 0, 0), RecordedPolygon(vectors, "a3 ", 0, 0),
                RecordedPolygon(vectors, "a3 ", 4, 0)})},
        {"next", &PlayerRowPlugin::DrawNextGlyph,
         unite({RecordedPolygon(vectors, "a1 ", 0, 0), RecordedPolygon(vectors, "a3 ", -2, 0)})},
        {"previous", &PlayerRowPlugin::DrawPreviousGlyph,
         unite({RecordedPolygon(vectors, "a2 ", 0, 0), RecordedPolygon(vectors, "a3 ", -13, 0)})},
    };
    for (const Recorded& r : recorded) {
        SCOPED_TRACE(r.name);
        // The vectors were recorded at the origin in black, so the glyph is drawn the same way
        // here. A side of 20 is just enough, since play/pause reaches column 19.
        Canvas drawn(20, 20, kWhite);
        RECT rect = {0, 0, 20, 20};
        r.glyph(drawn.Dc(), &rect, RGB(0, 0, 0));
        std::set<std::pair<int, int>> black;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                DWORD pixel = drawn.Pixel(x, y);
                if (pixel != PixelOf(kWhite)) {
                    // A pixel that is neither white nor black is reported here and still joins the
                    // set, so blended edges cannot pass as either colour.
                    EXPECT_EQ(pixel, 0u) << "at " << x << "," << y;
                    black.insert({x, y});
                }
            }
        }
        EXPECT_EQ(black, r.pixels) << Joined(drawn.Picture());
    }
}

TEST(IndicatorGlyphs, LeaveTheDcsPenAndBrushAndNoObjects) {
    const Glyph glyphs[] = {&PlayerRowPlugin::DrawPlayPauseGlyph, &PlayerRowPlugin::DrawNextGlyph,
                            &PlayerRowPlugin::DrawPreviousGlyph};
    Canvas canvas(50, 50, kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldPen = SelectObject(canvas.Dc(), pen);
    HGDIOBJ oldBrush = SelectObject(canvas.Dc(), brush);
    // The count is taken after the test has made its own canvas, pen and brush, so any later
    // difference comes from a glyph.
    const DWORD objects = GdiObjectCount();
    for (Glyph glyph : glyphs) {
        RECT rect = {kLeft, kTop, kLeft + 30, kTop + 20};
        glyph(canvas.Dc(), &rect, kInk);
        // The handles are checked after each glyph, because a glyph that left its own pen or brush
        // selected would hand it on to the next drawing in this context.
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), HGDIOBJ(pen));
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BRUSH), HGDIOBJ(brush));
        EXPECT_EQ(GdiObjectCount(), objects);
    }
    SelectObject(canvas.Dc(), oldPen);
    SelectObject(canvas.Dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

} // namespace
