// Drawing rules beyond the recorded cases: invariants that catch faults in
// the rasterizers, clipping, raster modes, wide pens and far coordinates.
#include "platform/gdi/gdi_fixture.h"
#include "gdi/surface.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

using gdi_test::Canvas;

namespace {

COLORREF ColorOf(DWORD pixel) { return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF); }

// Selects an object for the life of the scope and deletes it afterwards
// (stock objects survive that).
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }

private:
    HDC dc_;
    HGDIOBJ object_, previous_;
};

std::set<std::pair<int, int>> Marked(const Canvas& c, DWORD background = 0xFFFFFF) {
    std::set<std::pair<int, int>> marked;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) != background) marked.insert({x, y});
    return marked;
}

std::vector<POINT> LinePixels(POINT a, POINT b) {
    Canvas c(64, 64);
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    MoveToEx(c.Dc(), a.x, a.y, nullptr);
    LineTo(c.Dc(), b.x, b.y);
    std::vector<POINT> points;
    for (auto [x, y] : Marked(c)) points.push_back({x, y});
    return points;
}

} // namespace

// In every direction a line covers one pixel per step of its major axis,
// starting at its first point, never its last, each pixel touching the next.
TEST(Lines, EveryDirectionStepsOncePerMajorUnitAndExcludesItsEnd) {
    const POINT centre{32, 32};
    for (int dx = -12; dx <= 12; ++dx)
        for (int dy = -12; dy <= 12; ++dy) {
            SCOPED_TRACE(testing::Message() << "to (" << dx << "," << dy << ")");
            const POINT end{centre.x + dx, centre.y + dy};
            std::vector<POINT> pixels = LinePixels(centre, end);
            ASSERT_EQ(static_cast<int>(pixels.size()), std::max(std::abs(dx), std::abs(dy)));
            if (pixels.empty()) continue;
            bool hasStart = false, hasEnd = false;
            for (const POINT& p : pixels) {
                hasStart |= p.x == centre.x && p.y == centre.y;
                hasEnd |= p.x == end.x && p.y == end.y;
                // Within half a pixel of the true line, measured across it.
                double cross = std::abs(double(p.x - centre.x) * dy - double(p.y - centre.y) * dx);
                EXPECT_LE(cross, 0.5 * std::max(std::abs(dx), std::abs(dy)) + 1e-9);
            }
            EXPECT_TRUE(hasStart);
            EXPECT_FALSE(hasEnd);
        }
}

// Where a pixel is exactly between two candidates, the choice depends on the
// direction: the two halves of this tie go different ways.
TEST(Lines, TiesGoByDirection) {
    std::vector<POINT> forward = LinePixels({10, 10}, {14, 12});  // right and down
    std::vector<POINT> backward = LinePixels({14, 12}, {10, 10}); // left and up
    auto has = [](const std::vector<POINT>& v, int x, int y) {
        for (const POINT& p : v)
            if (p.x == x && p.y == y) return true;
        return false;
    };
    EXPECT_TRUE(has(forward, 11, 10)) << "right and down keeps the row at a tie";
    EXPECT_TRUE(has(backward, 13, 11)) << "left and up changes row at a tie";
    EXPECT_FALSE(has(backward, 13, 12));
}

TEST(Lines, FarCoordinatesAreClippedWithoutWalkingTheWholeLine) {
    Canvas c(16, 16);
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    MoveToEx(c.Dc(), -2000000000, 5, nullptr);
    LineTo(c.Dc(), 2000000000, 5);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.Pixel(x, 5), 0u) << x;
    EXPECT_EQ(Marked(c).size(), 16u);

    // A steep line from far above to far below crosses at the expected column.
    MoveToEx(c.Dc(), 7, -2147483647, nullptr);
    LineTo(c.Dc(), 9, 2147483647);
    EXPECT_EQ(c.Pixel(8, 0), 0u);
    EXPECT_EQ(c.Pixel(8, 15), 0u);
}

TEST(Polygons, FarCoordinatesFillTheCanvas) {
    Canvas c(12, 9);
    Selected brush(c.Dc(), CreateSolidBrush(RGB(0, 0, 255)));
    Selected pen(c.Dc(), GetStockObject(NULL_PEN));
    const POINT huge[4] = {{-2000000000, -2000000000},
                           {2000000000, -2000000000},
                           {2000000000, 2000000000},
                           {-2000000000, 2000000000}};
    EXPECT_TRUE(Polygon(c.Dc(), huge, 4));
    EXPECT_EQ(Marked(c).size(), 12u * 9u);
}

// Triangles fanned from one point cover their polygon, each pixel once: with
// an XOR pen mode a pixel covered twice would turn back.
TEST(Polygons, AFanOfTrianglesCoversEachPixelOnce) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<POINT> ring;
        const int corners = 5 + round % 4;
        for (int i = 0; i < corners; ++i) {
            double angle = 2 * 3.14159265358979 * i / corners;
            int radius = 10 + static_cast<int>(random() % 10);
            ring.push_back(
                {32 + static_cast<LONG>(radius * std::cos(angle)), 32 + static_cast<LONG>(radius * std::sin(angle))});
        }
        Canvas whole(64, 64, 0), fan(64, 64, 0);
        for (Canvas* c : {&whole, &fan}) {
            SelectObject(c->Dc(), GetStockObject(NULL_PEN));
            SelectObject(c->Dc(), GetStockObject(WHITE_BRUSH));
            SetROP2(c->Dc(), R2_XORPEN);
        }
        Polygon(whole.Dc(), ring.data(), corners);
        const POINT apex{32, 32};
        for (int i = 0; i < corners; ++i) {
            const POINT triangle[3] = {apex, ring[i], ring[(i + 1) % corners]};
            Polygon(fan.Dc(), triangle, 3);
        }
        EXPECT_EQ(Marked(fan, 0), Marked(whole, 0));
    }
}

TEST(Rectangles, PiecesOfASplitRectangleCoverItExactlyOnce) {
    std::mt19937 random(3);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Canvas c(40, 30, 0);
        Selected brush(c.Dc(), CreateSolidBrush(RGB(255, 255, 255)));
        const RECT whole{3, 2, 35, 27};
        int cutX = whole.left + static_cast<int>(random() % (whole.right - whole.left + 1));
        int cutY = whole.top + static_cast<int>(random() % (whole.bottom - whole.top + 1));
        const RECT pieces[4] = {{whole.left, whole.top, cutX, cutY},
                                {cutX, whole.top, whole.right, cutY},
                                {whole.left, cutY, cutX, whole.bottom},
                                {cutX, cutY, whole.right, whole.bottom}};
        for (const RECT& p : pieces) PatBlt(c.Dc(), p.left, p.top, p.right - p.left, p.bottom - p.top, PATINVERT);
        std::set<std::pair<int, int>> expected;
        for (int y = whole.top; y < whole.bottom; ++y)
            for (int x = whole.left; x < whole.right; ++x) expected.insert({x, y});
        EXPECT_EQ(Marked(c, 0), expected);
    }
}

TEST(Rectangles, PenAndBrushRules) {
    Canvas c(10, 10);
    {
        Selected pen(c.Dc(), GetStockObject(NULL_PEN));
        Selected brush(c.Dc(), CreateSolidBrush(RGB(0, 0, 255)));
        Rectangle(c.Dc(), 2, 3, 6, 8);
    }
    std::set<std::pair<int, int>> fill;
    for (int y = 3; y < 7; ++y)
        for (int x = 2; x < 5; ++x) fill.insert({x, y});
    EXPECT_EQ(Marked(c), fill) << "without a pen the fill is a pixel narrower and shorter";

    Canvas reversed(10, 10);
    Selected pen(reversed.Dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    Rectangle(reversed.Dc(), 6, 8, 2, 3);
    Canvas straight(10, 10);
    Selected pen2(straight.Dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    Rectangle(straight.Dc(), 2, 3, 6, 8);
    EXPECT_EQ(Marked(reversed), Marked(straight)) << "corners in any order";

    Canvas frame(10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    RECT r{1, 1, 5, 4};
    FrameRect(frame.Dc(), &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(Marked(frame).size(), 10u);
    EXPECT_EQ(frame.Pixel(2, 2), 0xFFFFFFu);
}

TEST(WidePens, BandsWithRoundEndsThatDoNotDependOnOrientation) {
    for (int width : {2, 3, 4, 5, 8}) {
        SCOPED_TRACE(width);
        Canvas across(32, 32), down(32, 32);
        Selected a(across.Dc(), CreatePen(PS_SOLID, width, 0));
        Selected d(down.Dc(), CreatePen(PS_SOLID, width, 0));
        MoveToEx(across.Dc(), 8, 15, nullptr);
        LineTo(across.Dc(), 22, 15);
        MoveToEx(down.Dc(), 15, 8, nullptr);
        LineTo(down.Dc(), 15, 22);
        std::set<std::pair<int, int>> transposed;
        for (auto [x, y] : Marked(down)) transposed.insert({y, x});
        EXPECT_EQ(Marked(across), transposed);
        // The band is `width` rows tall in the middle, ends included.
        int rows = 0;
        for (int y = 0; y < 32; ++y) rows += across.Pixel(15, y) == 0;
        EXPECT_EQ(rows, width);
        EXPECT_EQ(across.Pixel(22, 15), 0u) << "the end point is inside the round end";
    }
}

TEST(WidePens, ADotOfZeroLengthIsRound) {
    Canvas c(16, 16);
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 5, 0));
    MoveToEx(c.Dc(), 8, 8, nullptr);
    LineTo(c.Dc(), 8, 8);
    // Rows of 3, 5, 5, 5, 3 pixels.
    std::vector<int> rows;
    for (int y = 0; y < 16; ++y) {
        int n = 0;
        for (int x = 0; x < 16; ++x) n += c.Pixel(x, y) == 0;
        if (n) rows.push_back(n);
    }
    EXPECT_EQ(rows, (std::vector<int>{3, 5, 5, 5, 3}));
}

TEST(RasterModes, XorTwiceRestoresAndNotInverts) {
    Canvas c(8, 8);
    c.FillPixels(0x123456);
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 1, RGB(0xFF, 0x0F, 0xF0)));
    EXPECT_EQ(SetROP2(c.Dc(), R2_XORPEN), R2_COPYPEN);
    for (int i = 0; i < 2; ++i) {
        MoveToEx(c.Dc(), 0, 3, nullptr);
        LineTo(c.Dc(), 8, 3);
        if (i == 0) {
            EXPECT_EQ(c.Pixel(2, 3), 0x123456u ^ 0xFF0FF0u);
        }
    }
    EXPECT_EQ(c.Pixel(2, 3), 0x123456u);
    SetROP2(c.Dc(), R2_NOT);
    MoveToEx(c.Dc(), 0, 3, nullptr);
    LineTo(c.Dc(), 8, 3);
    EXPECT_EQ(c.Pixel(2, 3), 0xEDCBA9u);
    EXPECT_EQ(SetROP2(c.Dc(), 0), 0) << "out of range";
    EXPECT_EQ(GetROP2(c.Dc()), R2_NOT);
}

TEST(Clipping, AClipRegionBoundsEveryOperation) {
    Canvas c(20, 20);
    HRGN region = CreateRectRgn(5, 5, 10, 10);
    EXPECT_EQ(SelectClipRgn(c.Dc(), region), SIMPLEREGION);
    DeleteObject(region); // the DC keeps its own copy
    RECT box{};
    EXPECT_EQ(GetClipBox(c.Dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);

    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    RECT all{0, 0, 20, 20};
    FillRect(c.Dc(), &all, brush);
    DeleteObject(brush);
    std::set<std::pair<int, int>> inside;
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x) inside.insert({x, y});
    EXPECT_EQ(Marked(c), inside);
    EXPECT_EQ(SetPixel(c.Dc(), 2, 2, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.Dc(), 2, 2), CLR_INVALID);

    EXPECT_EQ(SelectClipRgn(c.Dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(SetPixel(c.Dc(), 2, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.Dc(), 2, 2), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.Dc(), 20, 0), CLR_INVALID);
}

// A line or polygon drawn through a clip window is the whole figure cut to
// the window: the rasterizers start inside the clip where the figure enters
// it, and must land on the pixels they would have reached from its start.
TEST(Clipping, AClippedFigureIsTheWholeOneCutToTheWindow) {
    std::mt19937 random(11);
    auto coordinate = [&] { return static_cast<LONG>(random() % 200) - 70; };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const bool polygon = round % 2 == 1;
        std::vector<POINT> points;
        for (int i = 0; i < (polygon ? 5 : 2); ++i) points.push_back({coordinate(), coordinate()});
        const int left = static_cast<int>(random() % 40), top = static_cast<int>(random() % 40);
        const int right = left + 1 + static_cast<int>(random() % 24),
                  bottom = top + 1 + static_cast<int>(random() % 24);
        Canvas whole(64, 64), cut(64, 64);
        for (Canvas* c : {&whole, &cut}) {
            SelectObject(c->Dc(), GetStockObject(BLACK_PEN));
            SelectObject(c->Dc(), GetStockObject(GRAY_BRUSH));
        }
        HRGN window = CreateRectRgn(left, top, right, bottom);
        SelectClipRgn(cut.Dc(), window);
        DeleteObject(window);
        for (Canvas* c : {&whole, &cut}) {
            if (polygon)
                Polygon(c->Dc(), points.data(), static_cast<int>(points.size()));
            else
                Polyline(c->Dc(), points.data(), 2);
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                ASSERT_EQ(cut.Pixel(x, y), inside ? whole.Pixel(x, y) : 0xFFFFFFu) << x << "," << y;
            }
    }
}

TEST(Monochrome, DrawingAndBlitsMapToBlackAndWhite) {
    gdi_test::NoLeaks noLeaks;
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(mono, 4, 1);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    ASSERT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ previous = SelectObject(mono, bitmap);
    EXPECT_EQ(SetPixel(mono, 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(mono, 1, 0, RGB(100, 20, 250)), RGB(0, 0, 0));

    // Colour to monochrome: the source's background colour becomes white.
    Canvas colour(4, 1, 0x00FF00);
    colour.At(2, 0) = 0xFF0000;
    SetBkColor(colour.Dc(), RGB(0, 255, 0));
    BitBlt(mono, 0, 0, 4, 1, colour.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono, 2, 0), RGB(0, 0, 0));

    // Monochrome to colour: black takes the text colour, white the background.
    Canvas out(4, 1);
    SetTextColor(out.Dc(), RGB(0, 0, 255));
    SetBkColor(out.Dc(), RGB(255, 255, 0));
    BitBlt(out.Dc(), 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(out.Pixel(0, 0), 0xFFFF00u);
    EXPECT_EQ(out.Pixel(2, 0), 0x0000FFu);
    SelectObject(mono, previous);
    DeleteObject(bitmap);
    DeleteDC(mono);
}

TEST(Blits, OverlappingCopiesOnOneSurfaceReadTheOldPixels) {
    Canvas c(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) c.At(x, y) = static_cast<DWORD>(y * 8 + x);
    BitBlt(c.Dc(), 1, 2, 6, 5, c.Dc(), 0, 0, SRCCOPY); // down and right
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x + 1, y + 2), DWORD(y * 8 + x)) << x << "," << y;
    BitBlt(c.Dc(), 0, 0, 6, 5, c.Dc(), 1, 2, SRCCOPY); // and back
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x, y), DWORD(y * 8 + x));
}

TEST(Blits, StretchGrowsByRepeatingAndMirrorsOnNegativeExtents) {
    Canvas src(3, 1);
    src.At(0, 0) = 0x0000FF, src.At(1, 0) = 0x00FF00, src.At(2, 0) = 0xFF0000;
    Canvas dst(6, 2, 0);
    EXPECT_TRUE(StretchBlt(dst.Dc(), 0, 0, 6, 2, src.Dc(), 0, 0, 3, 1, SRCCOPY));
    const DWORD grown[6] = {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel(x, 1), grown[x]) << x;
    Canvas mirrored(3, 1, 0);
    // The destination x = 3, width -3 is the span 0 .. 2, mirrored.
    EXPECT_TRUE(StretchBlt(mirrored.Dc(), 3, 0, -3, 1, src.Dc(), 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(mirrored.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(mirrored.Pixel(2, 0), 0x0000FFu);

    // Shrinking merges by the stretch mode: AND by default, OR on request.
    Canvas two(1, 1, 0);
    StretchBlt(two.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(two.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(SetStretchBltMode(two.Dc(), WHITEONBLACK), BLACKONWHITE);
    StretchBlt(two.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(two.Pixel(0, 0), 0x00FFFFu);
    EXPECT_EQ(SetStretchBltMode(two.Dc(), HALFTONE), 0) << "not supported";
}

TEST(Blits, TransparentImageTakesABitmapOrADc) {
    gdi_test::NoLeaks noLeaks;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP icon = CreateBitmap(2, 1, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, icon);
    SetPixel(dc, 0, 0, RGB(255, 0, 255));
    SetPixel(dc, 1, 0, RGB(1, 2, 3));
    Canvas byDc(2, 1, 0x777777), byBitmap(2, 1, 0x777777);
    EXPECT_TRUE(TransparentImage(byDc.Dc(), 0, 0, 2, 1, dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    SelectObject(dc, previous);
    EXPECT_TRUE(TransparentImage(byBitmap.Dc(), 0, 0, 2, 1, icon, 0, 0, 2, 1, RGB(255, 0, 255)));
    for (Canvas* c : {&byDc, &byBitmap}) {
        EXPECT_EQ(c->Pixel(0, 0), 0x777777u);
        EXPECT_EQ(c->Pixel(1, 0), 0x010203u);
    }
    SetLastError(0);
    EXPECT_FALSE(TransparentImage(byDc.Dc(), 0, 0, -2, 1, icon, 0, 0, 2, 1, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TransparentImage(byDc.Dc(), 0, 0, 2, 1, HBITMAP(), 0, 0, 2, 1, 0));
    DeleteObject(icon);
    DeleteDC(dc);
}

// A raster operation's index byte is its truth table over (pattern, source,
// destination) bits: with pattern 0xF0, source 0xCC and destination 0xAA in
// every byte, each byte of the result is the index itself. Every one of the
// 256 operations, over a row long enough for the bulk path and its tail.
TEST(Blits, EveryRasterOperationFollowsItsTruthTable) {
    gdi_test::NoLeaks noLeaks;
    constexpr int kWidth = 11;
    Canvas source(kWidth, 1, 0xCCCCCC);
    HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    for (unsigned rop3 = 0; rop3 < 256; ++rop3) {
        Canvas c(kWidth + 2, 3, 0xAAAAAA);
        HGDIOBJ previous = SelectObject(c.Dc(), brush);
        EXPECT_TRUE(BitBlt(c.Dc(), 1, 1, kWidth, 1, source.Dc(), 0, 0, rop3 << 16)) << rop3;
        SelectObject(c.Dc(), previous);
        const DWORD expected = rop3 * 0x010101u;
        for (int x = 1; x <= kWidth; ++x) EXPECT_EQ(c.Pixel(x, 1), expected) << "operation " << rop3 << " at " << x;
        EXPECT_EQ(c.Pixel(0, 1), 0xAAAAAAu) << rop3;
        EXPECT_EQ(c.Pixel(1, 0), 0xAAAAAAu) << rop3;
    }
    DeleteObject(brush);
}

// A new bitmap is black, whatever its memory held before (the memory of
// deleted bitmaps is used again) and whatever the first operation on it
// leaves untouched: a copy that covers it all, one that covers part of it,
// one that reads what is there, a look at its bits.
TEST(Blits, NewBitmapsAreBlackWhateverComesFirst) {
    gdi_test::NoLeaks noLeaks;
    constexpr int kW = 24, kH = 10;
    Canvas picture(kW, kH, RGB(0x33, 0x66, 0xCC));
    struct Case {
        const char* name;
        std::function<void(HDC)> first;
        DWORD pixelAt00, pixelAt2323; // (0, 0) and (kW - 1, kH - 1) afterwards
    };
    const Case cases[] = {
        {"nothing", [](HDC) {}, 0, 0},
        {"a copy of it all", [&](HDC dc) { BitBlt(dc, 0, 0, kW, kH, picture.Dc(), 0, 0, SRCCOPY); }, 0x3366CC,
         0x3366CC},
        {"a copy of a part", [&](HDC dc) { BitBlt(dc, 0, 0, kW - 1, kH, picture.Dc(), 0, 0, SRCCOPY); }, 0x3366CC, 0},
        {"a copy from a smaller source",
         [&](HDC dc) {
             Canvas small(kW - 1, kH, RGB(0x33, 0x66, 0xCC));
             BitBlt(dc, 0, 0, kW, kH, small.Dc(), 0, 0, SRCCOPY);
         },
         0x3366CC, 0},
        {"a copy that reads the destination", [&](HDC dc) { BitBlt(dc, 0, 0, kW, kH, picture.Dc(), 0, 0, SRCPAINT); },
         0x3366CC, 0x3366CC},
        {"a copy that keeps the destination", [&](HDC dc) { BitBlt(dc, 0, 0, kW, kH, picture.Dc(), 0, 0, SRCAND); }, 0,
         0},
        {"a fill of it all", [](HDC dc) { PatBlt(dc, 0, 0, kW, kH, WHITENESS); }, 0xFFFFFF, 0xFFFFFF},
        {"a fill of a part",
         [](HDC dc) {
             RECT part{0, 0, kW - 1, kH};
             FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         },
         0xFFFFFF, 0},
        {"an inversion of it all", [](HDC dc) { PatBlt(dc, 0, 0, kW, kH, DSTINVERT); }, 0xFFFFFF, 0xFFFFFF},
        {"a transparent copy",
         [&](HDC dc) { TransparentImage(dc, 0, 0, kW, kH, picture.Dc(), 0, 0, kW, kH, RGB(0x33, 0x66, 0xCC)); }, 0, 0},
    };
    for (bool dibLike : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << (dibLike ? ", DIB section" : ", device bitmap"));
            HDC like = dibLike ? picture.Dc() : GetDC(nullptr);
            // A bitmap of the same size filled white and deleted, so that its
            // memory is there to be used again.
            HBITMAP old = CreateCompatibleBitmap(like, kW, kH);
            HDC dc = CreateCompatibleDC(like);
            HGDIOBJ previous = SelectObject(dc, old);
            PatBlt(dc, 0, 0, kW, kH, WHITENESS);
            SelectObject(dc, previous);
            DeleteObject(old);

            HBITMAP fresh = CreateCompatibleBitmap(like, kW, kH);
            previous = SelectObject(dc, fresh);
            k.first(dc);
            EXPECT_EQ(GetPixel(dc, 0, 0), ColorOf(k.pixelAt00));
            EXPECT_EQ(GetPixel(dc, kW - 1, kH - 1), ColorOf(k.pixelAt2323));
            EXPECT_EQ(GetPixel(dc, kW / 2, kH / 2), ColorOf(k.pixelAt00)) << "a pixel inside";
            SelectObject(dc, previous);
            DeleteDC(dc);
            CePixels pixels{};
            ASSERT_TRUE(CeGetBitmapPixels(fresh, &pixels));
            EXPECT_EQ(pixels.At(kW - 1, 0) & 0xFFFFFF, k.pixelAt2323);
            DeleteObject(fresh);
            if (!dibLike) ReleaseDC(nullptr, like);
        }
    }
    // The bits of a new DIB section, and those a new compatible one hands out.
    HBITMAP old = CreateCompatibleBitmap(picture.Dc(), kW, kH);
    CePixels pixels{};
    CeGetBitmapPixels(old, &pixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.At(x, y) = 0xFFFFFF;
    DeleteObject(old);
    HBITMAP fresh = CreateCompatibleBitmap(picture.Dc(), kW, kH);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(fresh, sizeof section, &section), int(sizeof section));
    const auto* bits = static_cast<const DWORD*>(section.dsBm.bmBits);
    EXPECT_EQ(std::count(bits, bits + kW * kH, 0u), kW * kH);
    DeleteObject(fresh);
}

TEST(Blits, PatBltRefusesSourceOperations) {
    Canvas c(4, 4, 0x00FF00);
    EXPECT_TRUE(PatBlt(c.Dc(), 0, 0, 4, 4, DSTINVERT));
    EXPECT_EQ(c.Pixel(3, 3), 0xFF00FFu);
    EXPECT_TRUE(PatBlt(c.Dc(), 4, 4, -2, -2, BLACKNESS)) << "negative extents go left and up";
    EXPECT_EQ(c.Pixel(2, 2), 0u);
    EXPECT_EQ(c.Pixel(1, 1), 0xFF00FFu);
    EXPECT_FALSE(PatBlt(c.Dc(), 0, 0, 4, 4, SRCCOPY));
}

TEST(Screen, SizeSettingAndDeviceCaps) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), gdi_test::ExpectedScreen().cx);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), gdi_test::ExpectedScreen().cy);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    HBITMAP colour = CreateCompatibleBitmap(screen, 3, 3);
    BITMAP bm{};
    GetObjectW(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(colour);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0) << "already released";
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0);
}

// Extents that run past the range of int: nothing is drawn where nothing
// lies on the canvas, and nothing overflows on the way (the sanitizer build
// checks that).
TEST(Blits, FarCoordinatesAndHugeExtents) {
    Canvas src(4, 4, 0x00FF00), dst(8, 8);
    const int big = 2147483647, small = -2147483647 - 1;
    EXPECT_TRUE(BitBlt(dst.Dc(), big - 2, 0, 100, 100, src.Dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.Dc(), 0, 0, big, big, src.Dc(), small, small, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.Dc(), small, small, big, big, src.Dc(), big, big, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.Dc(), 0, 0, big, big, src.Dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.Dc(), big, big, small, small, src.Dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_TRUE(TransparentBlt(dst.Dc(), 0, 0, big, big, src.Dc(), 0, 0, big, big, 0));
    EXPECT_TRUE(PatBlt(dst.Dc(), big, big, small, small, BLACKNESS));
    RECT huge{small, small, big, big};
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_TRUE(FillRect(dst.Dc(), &huge, brush));
    EXPECT_TRUE(FrameRect(dst.Dc(), &huge, brush));
    DeleteObject(brush);
    EXPECT_EQ(dst.Pixel(3, 3), 0u) << "the huge rectangle covers the canvas";
    EXPECT_TRUE(Rectangle(dst.Dc(), small, small, big, big));
    EXPECT_EQ(dst.Pixel(3, 3), 0xFFFFFFu) << "filled with the DC's white brush; its frame lies far outside";
}

namespace {

// The blend of one channel at coverage a (0..255), rounded as the rule says.
std::uint32_t BlendChannel(std::uint32_t colour, std::uint32_t under, std::uint32_t a) {
    std::uint32_t v = colour * a + under * (255 - a) + 128;
    return (v + (v >> 8)) >> 8;
}

} // namespace

// Text coverage over rows of every width up to a few steps of eight pixels,
// with runs of none, full and partial coverage: each pixel as the rule for
// one pixel gives it, whichever way the row is taken, by the widest steps the
// machine has and by the narrowest.
TEST(Blending, EveryWidthAndCoverageRunGivesThePixelRule) {
    std::mt19937 random(7);
    const ce::gdi::Pixel colour = 0x00C08040;
    for (auto steps : {ce::gdi::BlendSteps::Widest, ce::gdi::BlendSteps::Narrowest})
        for (int width = 1; width <= 27; ++width) {
            for (int pattern = 0; pattern < 6; ++pattern) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << " pattern " << pattern << " steps " << static_cast<int>(steps));
                std::vector<ce::gdi::Pixel> pixels(static_cast<std::size_t>(width) * 2);
                for (ce::gdi::Pixel& p : pixels) p = random();
                std::vector<std::uint8_t> coverage(pixels.size());
                for (std::size_t i = 0; i < coverage.size(); ++i) {
                    unsigned r = random() % 256;
                    // Runs of 0 and 255 long enough to fill whole steps.
                    coverage[i] = pattern == 0   ? 0
                                  : pattern == 1 ? 255
                                  : pattern == 2 ? (i / 8 % 2 ? 255 : 0)
                                  : pattern == 3 ? (i / 5 % 3 == 0 ? 0 : r)
                                  : pattern == 4 ? (r < 128 ? 255 : r)
                                                 : r;
                }
                const std::vector<ce::gdi::Pixel> before = pixels;
                ce::gdi::Surface surface{pixels.data(), width, 2, width, false};
                ce::gdi::BlendRect(surface, {0, 0, width, 2}, coverage.data(), width, colour | 0xFF000000u, steps);
                for (std::size_t i = 0; i < pixels.size(); ++i) {
                    const std::uint32_t a = coverage[i], d = before[i];
                    std::uint32_t expected = d;
                    if (a != 0)
                        expected = BlendChannel(colour & 0xFF, d & 0xFF, a) |
                                   BlendChannel(colour >> 8 & 0xFF, d >> 8 & 0xFF, a) << 8 |
                                   BlendChannel(colour >> 16 & 0xFF, d >> 16 & 0xFF, a) << 16;
                    ASSERT_EQ(pixels[i], expected) << "pixel " << i << " at coverage " << a;
                }
            }
        }
}

// A figure drawn again is painted from the spans kept for it; the same
// points under the other fill mode, or as an open instead of a closed
// figure, are other figures. (Another clip: the clipping test above.)
TEST(KeptFigures, TheSamePointsUnderAnotherModeOrClosingAreAnotherFigure) {
    // A five-pointed star: its middle is inside by WINDING only, its points
    // by either mode.
    const POINT star[5] = {{16, 2}, {24, 28}, {2, 11}, {30, 11}, {8, 28}};
    Canvas c(32, 32);
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    for (int mode : {ALTERNATE, WINDING, ALTERNATE}) {
        SCOPED_TRACE(mode);
        c.FillPixels(0xFFFFFF);
        SetPolyFillMode(c.Dc(), mode);
        Polygon(c.Dc(), star, 5);
        EXPECT_EQ(c.Pixel(16, 16), mode == WINDING ? 0u : 0xFFFFFFu);
        EXPECT_EQ(c.Pixel(16, 4), 0u);
    }
    SelectObject(c.Dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    const POINT corner[3] = {{4, 4}, {20, 4}, {20, 20}};
    for (bool closed : {false, true, false}) {
        SCOPED_TRACE(closed);
        c.FillPixels(0xFFFFFF);
        if (closed)
            Polygon(c.Dc(), corner, 3);
        else
            Polyline(c.Dc(), corner, 3);
        EXPECT_EQ(c.Pixel(12, 12), closed ? 0u : 0xFFFFFFu) << "the closing side";
        EXPECT_EQ(c.Pixel(12, 4), 0u);
    }
}

// A line of text drawn again is blended from the coverage kept for it. In
// every case it gives what its glyphs drawn one call each give: the same
// text in another font (one alive beside the first, one made after the
// first was deleted, one with the same advances), and glyphs that overlap,
// each blended over the one before. The lines are drawn one after another
// before any glyph alone, so that each finds those before it kept.
TEST(KeptLines, ALineIsItsGlyphsDrawnOneByOne) {
    auto font = [](LONG height) {
        LOGFONTW log{};
        log.lfHeight = height;
        std::u16string(u"DejaVu Sans").copy(log.lfFaceName, LF_FACESIZE - 1);
        return CreateFontIndirectW(&log);
    };
    const std::u16string text = u"WAVE fij";
    const int n = static_cast<int>(text.size());
    auto canvas = [](HFONT f) {
        auto c = std::make_unique<Canvas>(200, 32);
        SelectObject(c->Dc(), f);
        SetBkMode(c->Dc(), TRANSPARENT);
        SetTextColor(c->Dc(), RGB(0x20, 0x40, 0xA0));
        return c;
    };
    auto line = [&](HFONT f, const INT* dx) {
        auto c = canvas(f);
        ExtTextOutW(c->Dc(), 3, 2, 0, nullptr, text.data(), static_cast<UINT>(n), dx);
        SelectObject(c->Dc(), GetStockObject(SYSTEM_FONT));
        return c;
    };
    auto expectGlyphs = [&](const Canvas& drawn, HFONT f, const INT* dx) {
        auto c = canvas(f);
        std::vector<INT> ends(text.size());
        SIZE size{};
        GetTextExtentExPointW(c->Dc(), text.data(), n, 0, nullptr, ends.data(), &size);
        for (int i = 0, pen = 0; i < n; ++i) {
            ExtTextOutW(c->Dc(), 3 + pen, 2, 0, nullptr, text.data() + i, 1, nullptr);
            pen = dx ? pen + dx[i] : ends[static_cast<std::size_t>(i)];
        }
        SelectObject(c->Dc(), GetStockObject(SYSTEM_FONT));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 200; ++x) ASSERT_EQ(drawn.Pixel(x, y), c->Pixel(x, y)) << x << "," << y;
    };
    const INT close[8] = {4, 4, 4, 4, 2, 2, 2, 2}, apart[8] = {24, 24, 24, 24, 24, 24, 24, 24};
    HFONT small = font(-12), large = font(-20);
    auto smallLine = line(small, nullptr), largeLine = line(large, nullptr), smallApart = line(small, apart);
    auto largeApart = line(large, apart), overlapping = line(small, close), again = line(small, close);
    DeleteObject(large);
    HFONT larger = font(-22);
    auto largerApart = line(larger, apart);
    expectGlyphs(*smallLine, small, nullptr);
    expectGlyphs(*smallApart, small, apart);
    expectGlyphs(*overlapping, small, close);
    expectGlyphs(*again, small, close);
    expectGlyphs(*largerApart, larger, apart);
    large = font(-20);
    expectGlyphs(*largeLine, large, nullptr);
    expectGlyphs(*largeApart, large, apart);
    for (HFONT f : {small, large, larger}) DeleteObject(f);
}
