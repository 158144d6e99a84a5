// PaintRow's layout, on the pixels of a screen-sized host picture: every
// paint is compared with the same scene drawn directly from the row's
// measurements (icon at x = left + 4 and y = top + 2, label from left + 24,
// glyph 5 pixels after the label, line at bottom - 1).
#include <gtest/gtest.h>

#include <vector>

#include "module/row/row_fixture.h"
#include "support/gdi_balance.h"

namespace {

using namespace rowtest;

// The colour key for the icon: DrawExpected leaves out source pixels of this colour, so the row's
// background shows through.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// What one case paints. The flags icon and font say whether the row keeps those handles, and row
// falls back to kRow when a case omits it.
struct Scene {
    bool selected;
    IndicatorState indicator;
    bool icon;
    bool font;
    RECT row = kRow;
};

// The glyphs' polygons at a height of 20, relative to the glyph's left and
// the row's top.
std::vector<std::vector<POINT>> GlyphPolygons(IndicatorState indicator) {
    // The points run from y 5 to y 15, a quarter and three quarters of 20, with the triangle's tip
    // at 10. They are fixed numbers, so a scene's row must be 20 high. The outline is drawn on the
    // points themselves: a bar from x 13 to 15 covers three columns.
    switch (indicator) {
    case IndicatorPlayPause:
        return {{{0, 5}, {0, 15}, {9, 10}},
                {{13, 5}, {13, 15}, {15, 15}, {15, 5}},
                {{17, 5}, {17, 15}, {19, 15}, {19, 5}}};
    case IndicatorNext: return {{{0, 5}, {0, 15}, {9, 10}}, {{11, 5}, {11, 15}, {13, 15}, {13, 5}}};
    case IndicatorPrevious: return {{{13, 5}, {13, 15}, {4, 10}}, {{0, 5}, {0, 15}, {2, 15}, {2, 5}}};
    // IndicatorNone and values outside the enumeration both end here, and DrawExpected then has no
    // polygon to draw.
    default: return {};
    }
}

LONG LabelWidth(HDC dc) {
    SIZE size = {0, 0};
    // The text has 13 characters. With no limit and no fit count asked for, the call measures the
    // whole string, in whatever font dc holds at that moment.
    GetTextExtentExPointW(dc, TEXT("Quillon Tunes"), 13, 0, NULL, NULL, &size);
    return size.cx;
}

// The scene drawn with the platform's primitives, from the numbers alone.
void DrawExpected(Canvas& screen, const Scene& scene, HBITMAP icon, HFONT font) {
    // The order matters where shapes overlap: the fill comes first so that it covers nothing, and
    // the line last so that it lies over the icon or glyph.
    HDC dc = screen.Dc();
    const RECT& row = scene.row;
    const LONG top = row.top;
    if (scene.selected) {
        HBRUSH brush = CreateSolidBrush(kHighlight);
        FillRect(dc, &row, brush);
        DeleteObject(brush);
    }
    // Without an icon the label starts two paddings in, at left + 8. With one it starts at left +
    // 24: padding 4, icon 16, padding 4.
    LONG labelLeft = row.left + 2 * kPadding;
    if (scene.icon) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, icon);
        // The 16 pixel icon is centred in a row of 20: (20 - 16) / 2 = 2.
        TransparentBlt(dc, row.left + 4, top + 2, 16, 16, source, 0, 0, 16, 16, kMagenta);
        SelectObject(source, old);
        DeleteDC(source);
        labelLeft = row.left + 24;
    }
    // Without a font nothing is selected, so the label is drawn and measured in the font the
    // device context already has.
    HGDIOBJ oldFont = scene.font ? SelectObject(dc, font) : NULL;
    const COLORREF ink = scene.selected ? kSelectedText : kNormalText;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT label = {labelLeft, row.top, row.right, row.bottom};
    // DT_VCENTER works only together with DT_SINGLELINE. The text is clipped to the label's
    // rectangle, so a narrow row cuts it off.
    DrawTextW(dc, TEXT("Quillon Tunes"), -1, &label, DT_SINGLELINE | DT_VCENTER);
    // Measured before the old font goes back, or the width would be that of another font. It is
    // the full width even where the label was clipped, so the glyph can land to the right of the
    // row.
    const LONG glyphLeft = labelLeft + LabelWidth(dc) + 5;
    if (oldFont) SelectObject(dc, oldFont);

    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    for (std::vector<POINT> polygon : GlyphPolygons(scene.indicator)) {
        for (POINT& p : polygon) p = POINT{p.x + glyphLeft, p.y + top};
        Polygon(dc, polygon.data(), static_cast<int>(polygon.size()));
    }
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    // SelectObject returns the pen it replaces, so this deletes the ink pen just after it has left
    // the device context.
    DeleteObject(SelectObject(dc, oldPen));

    HPEN line = CreatePen(PS_SOLID, 1, kBorder);
    oldPen = SelectObject(dc, line);
    // Polyline leaves out its last point, so ending at row.right paints up to right - 1, the row's
    // last column.
    POINT points[2] = {{row.left, row.bottom - 1}, {row.right, row.bottom - 1}};
    Polyline(dc, points, 2);
    DeleteObject(SelectObject(dc, oldPen));
}

// The first row where two pictures differ, for the failure message.
std::string FirstDifference(const Canvas& a, const Canvas& b) {
    // Walks a's size and reads b at the same places, so b must be at least as large.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return "first difference at " + std::to_string(x) + "," + std::to_string(y);
    return "no difference";
}

using RowPainterTest = qtp::test::GdiBalanceTest;

TEST_F(RowPainterTest, DrawsEachSceneAtItsPlace) {
    const struct {
        const char* name;
        Scene scene;
    } cases[] = {
        {"unselected, no glyph", {false, IndicatorNone, true, true}},
        {"selected, no glyph", {true, IndicatorNone, true, true}},
        {"selected, play/pause", {true, IndicatorPlayPause, true, true}},
        {"unselected, next", {false, IndicatorNext, true, true}},
        {"selected, previous", {true, IndicatorPrevious, true, true}},
        {"no icon: the label moves left", {false, IndicatorNext, false, true}},
        {"no font: the device context's own", {true, IndicatorPlayPause, true, false}},
        {"an indicator out of range draws no glyph", {true, static_cast<IndicatorState>(7), true, true}},
        {"a row away from the screen's corner", {true, IndicatorPrevious, true, true, {10, 100, 150, 120}}},
        {"a row narrower than its label: the glyph follows the measured label",
         {false, IndicatorNext, true, true, {6, 7, 60, 27}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowObject object;
        RowSettings& settings = object.row->Settings;
        // The handle is cleared as well as deleted, because the row deletes its icon and font when
        // it goes and would otherwise use a dead handle.
        if (!c.scene.icon) {
            DeleteObject(settings.IconBitmap);
            settings.IconBitmap = NULL;
        }
        if (!c.scene.font) {
            DeleteObject(settings.Font);
            settings.Font = NULL;
        }
        // Without this check a missing resource would surface as a confusing pixel difference,
        // with the label at 8 in one picture and at 24 in the other.
        ASSERT_TRUE(!c.scene.icon || settings.IconBitmap) << "the module's icon did not load";
        std::unique_ptr<Canvas> painted = HostScreen();
        object.Paint(*painted, c.scene.selected, c.scene.indicator, c.scene.row);
        std::unique_ptr<Canvas> expected = HostScreen();
        // Uses the row's own icon and font after the paint. A bitmap can be in only one device
        // context at a time, so PaintRow must have let go of the icon by now.
        DrawExpected(*expected, c.scene, settings.IconBitmap, settings.Font);
        EXPECT_TRUE(painted->SameAs(*expected)) << FirstDifference(*painted, *expected);
    }
}

TEST_F(RowPainterTest, FillsOnlyTheRowWhenSelectedAndDrawsTheBottomLineAlways) {
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "unselected");
        RowObject object;
        std::unique_ptr<Canvas> screen = HostScreen();
        object.Paint(*screen, selected, IndicatorNone);
        const COLORREF fill = selected ? kHighlight : kHostBackground;
        // These points avoid the icon, which starts at x 4, and bottom - 2 is the last row above
        // the line. The two checks after them look just outside the rectangle, at y 39 and y 60.
        EXPECT_EQ(screen->Colour(0, kRow.top), fill);
        EXPECT_EQ(screen->Colour(175, kRow.top), fill);
        EXPECT_EQ(screen->Colour(175, kRow.bottom - 2), fill);
        EXPECT_EQ(screen->Colour(0, kRow.top - 1), kHostBackground);
        EXPECT_EQ(screen->Colour(0, kRow.bottom), kHostBackground);
        for (int x = 0; x < 176; ++x) ASSERT_EQ(screen->Colour(x, kRow.bottom - 1), kBorder) << "x " << x;
    }
}

TEST_F(RowPainterTest, CentresTheIconVerticallyWithTruncation) {
    // The offset is (20 - height) / 2, truncated toward zero: 16 gives 2, 19 gives 0, 3 gives 8,
    // and 25 gives -2 where rounding down would give -3. An icon taller than the row therefore
    // begins above it.
    const struct {
        int height;
        int top; // where the icon's first row lands
    } cases[] = {{16, kRow.top + 2}, {25, kRow.top - 2}, {19, kRow.top}, {3, kRow.top + 8}};
    const COLORREF green = RGB(0, 0xC0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE("icon " + std::to_string(c.height) + " high");
        RowObject object;
        RowSettings& settings = object.row->Settings;
        DeleteObject(settings.IconBitmap);
        settings.IconBitmap = CreatePicture(6, c.height, [&](int, int) { return green; });
        std::unique_ptr<Canvas> screen = HostScreen();
        object.Paint(*screen, false, IndicatorNone);
        // The picture is 6 wide, so it fills columns 4 to 9, and columns 3 and 10 must still show
        // the background.
        EXPECT_EQ(screen->Colour(kPadding, c.top), green);
        EXPECT_EQ(screen->Colour(kPadding + 5, c.top), green);
        EXPECT_EQ(screen->Colour(kPadding - 1, c.top), kHostBackground);
        EXPECT_EQ(screen->Colour(kPadding + 6, c.top), kHostBackground);
        EXPECT_EQ(screen->Colour(kPadding, c.top - 1), kHostBackground);
        const int last = c.top + c.height - 1;
        // The bottom line is painted over the icon, so an icon row at bottom - 1 would not be
        // green.
        if (last != kRow.bottom - 1) {
            EXPECT_EQ(screen->Colour(kPadding, last), green);
        }
        // An icon 19 high ends at y 58, directly above the line at 59, so the pixel below it has
        // the border's colour.
        EXPECT_EQ(screen->Colour(kPadding, last + 1), last + 1 == kRow.bottom - 1 ? kBorder : kHostBackground);
    }
}

TEST_F(RowPainterTest, LeavesTheHostsDeviceContextAsItWas) {
    RowObject object;
    std::unique_ptr<Canvas> screen = HostScreen();
    HDC host = screen->Dc();
    // A pen, font and text colour unlike the defaults tell a painter that restores what it found
    // from one that merely resets the device context.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("DejaVu Sans"));
    HGDIOBJ oldPen = SelectObject(host, pen);
    HGDIOBJ oldFont = SelectObject(host, font);
    SetTextColor(host, RGB(1, 2, 3));
    SetBkMode(host, OPAQUE);
    for (IndicatorState indicator : {IndicatorNone, IndicatorPlayPause, IndicatorNext, IndicatorPrevious}) {
        // The next glyph is painted unselected and the others selected, so both paths are covered.
        // Checking after each paint ties a change to the state that caused it.
        object.Paint(*screen, indicator != IndicatorNext, indicator);
        EXPECT_EQ(GetCurrentObject(host, OBJ_PEN), HGDIOBJ(pen));
        EXPECT_EQ(GetCurrentObject(host, OBJ_FONT), HGDIOBJ(font));
        EXPECT_EQ(GetTextColor(host), RGB(1, 2, 3));
        EXPECT_EQ(GetBkMode(host), OPAQUE);
    }
    // The old objects go back first, since a pen still selected into a device context cannot be
    // deleted.
    SelectObject(host, oldPen);
    SelectObject(host, oldFont);
    DeleteObject(pen);
    DeleteObject(font);
}

TEST_F(RowPainterTest, WithoutADeviceContextPaintsNothingAndAnswersZero) {
    RowObject object;
    object.row->Indicator = IndicatorPlayPause;
    // Called directly, because the fixture's Paint always passes a device context and a rectangle.
    // Each of the two is left out in turn, and a fresh host screen then proves that the second
    // call drew nothing.
    EXPECT_EQ(object.row->PaintRow(TRUE, NULL, &kRow), 0);
    std::unique_ptr<Canvas> screen = HostScreen();
    EXPECT_EQ(object.row->PaintRow(TRUE, screen->Dc(), NULL), 0);
    EXPECT_TRUE(screen->SameAs(*HostScreen()));
}

} // namespace
