// Gradients, the bevelled frame and shortened text, on real pixels.
#include <gtest/gtest.h>

#include "support/wtext.h"

#include <string>
#include <vector>

#include "support/canvas.h"
#include "support/gdi_count.h"
#include "row/offscreen_buffer.h"

namespace {

// Paints with OffscreenBuffer on small canvases and compares the pixels with a picture obtained
// another way. Straight gradients are checked against colours worked out by hand, diagonal ones
// against lines drawn with Polyline, the frame against a map of letters, and shortened text
// against DrawTextW given the expected string. All tests run inside a fixture that counts GDI
// objects before and after, so whatever a test or the code under test creates has to be gone by
// TearDown.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The count must be taken before a test creates anything and compared after all of it is deleted.
// A derived fixture therefore calls this SetUp first and this TearDown last. Canvases local to a
// test body are already destroyed by then.
class DrawingTest : public testing::Test {
protected:
    void SetUp() override { objects_ = GdiObjectCount(); }
    void TearDown() override { EXPECT_EQ(GdiObjectCount(), objects_) << "GDI objects leaked"; }

private:
    DWORD objects_ = 0;
};

// ---------------------------------------------------------------------------
// FillGradient

using GradientTest = DrawingTest;

TEST_F(GradientTest, TopToBottomApproachesButNeverDrawsTheEndColour) {
    // One pixel larger than the rectangle on each side, so that painting outside it is seen.
    Canvas canvas(12, 257, RGB(1, 2, 3));
    RECT rect = {1, 1, 11, 256};
    EXPECT_EQ(OffscreenBuffer::FillGradient(canvas.Dc(), &rect, kBlack, kWhite, GradientTopToBottom), 0);
    // 255 lines from 0 to 255 give an increment of exactly 1, so line i has the grey value i. The
    // last line is 254: the end colour would belong to step 255, which lies outside.
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(canvas.Colour(1, 1 + i), RGB(i, i, i)) << "line " << i;
        ASSERT_EQ(canvas.Colour(10, 1 + i), RGB(i, i, i)) << "line " << i;
        ASSERT_EQ(canvas.Colour(11, 1 + i), RGB(1, 2, 3)) << "line " << i << " passes its end point";
    }
    EXPECT_EQ(canvas.Colour(5, 0), RGB(1, 2, 3));
    EXPECT_EQ(canvas.Colour(5, 256), RGB(1, 2, 3));
}

TEST_F(GradientTest, ChannelsTruncateEachStep) {
    struct Case {
        const char* name;
        COLORREF start, end;
        int width;
        // Indexed by column below, so it needs `width` entries.
        std::vector<COLORREF> columns;
    } cases[] = {
        {"0 to 10 in red over 4",
         RGB(0, 0, 0),
         RGB(10, 0, 0),
         4,
         {RGB(0, 0, 0), RGB(2, 0, 0), RGB(5, 0, 0), RGB(7, 0, 0)}},
        {"255 to 0 in green over 2", RGB(0, 255, 0), RGB(0, 0, 0), 2, {RGB(0, 255, 0), RGB(0, 127, 0)}},
        {"three channels at once",
         RGB(10, 200, 0),
         RGB(20, 100, 40),
         4,
         {RGB(10, 200, 0), RGB(12, 175, 10), RGB(15, 150, 20), RGB(17, 125, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 3, kWhite);
        RECT rect = {0, 0, c.width, 3};
        EXPECT_EQ(OffscreenBuffer::FillGradient(canvas.Dc(), &rect, c.start, c.end, GradientLeftToRight), 0);
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(canvas.Colour(x, 0), c.columns[x]) << "column " << x;
            EXPECT_EQ(canvas.Colour(x, 2), c.columns[x]) << "column " << x;
        }
        // The column at rect.right is outside the gradient and keeps the background.
        EXPECT_EQ(canvas.Colour(c.width, 0), kWhite);
    }
}

// Each step's channel is i x increment rounded to a double, plus the start
// rounded to a double, then truncated. Kept at a wider precision (as the
// x87 unit of 32-bit x86 does), the product falls just short of a whole
// number in these steps and truncates one lower.
TEST_F(GradientTest, StepsRoundToDoubleBeforeTruncating) {
    // In the first case the increment 2/6 is stored slightly below one third. Three times that,
    // rounded to a double, is exactly 1 and stays 1. Unrounded it is just under 1 and would be
    // truncated to 0.
    struct Case {
        int start, end, steps, step, value;
    } cases[] = {
        {0, 2, 6, 3, 1}, {100, 0, 6, 3, 50}, {0, 3, 9, 6, 2}, {0, 5, 15, 12, 4}, {0, 10, 15, 6, 4}, {0, 7, 21, 18, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " in " << c.steps << ", step " << c.step);
        Canvas canvas(c.steps, 1, kWhite);
        RECT rect = {0, 0, c.steps, 1};
        ASSERT_EQ(OffscreenBuffer::FillGradient(canvas.Dc(), &rect, RGB(c.start, c.start, c.start),
                                                RGB(c.end, c.end, c.end), GradientLeftToRight),
                  0);
        const COLORREF expected = RGB(c.value, c.value, c.value);
        EXPECT_EQ(canvas.Colour(c.step, 0), expected);
    }
}

struct Line {
    POINT from, to;
};

// The lines of the diagonal directions on (0, 0, 4, 3), six steps: line i
// in red 10 * i (the gradient runs from black to red 60).
TEST_F(GradientTest, DiagonalsDrawTheirLinesCutAtTheEdges) {
    struct Case {
        const char* name;
        int direction;
        std::vector<Line> lines;
    } cases[] = {
        {"top left to bottom right",
         GradientTopLeftToBottomRight,
         {{{0, 0}, {0, 0}}, {{1, 0}, {0, 1}}, {{2, 0}, {0, 2}}, {{3, 0}, {0, 3}}, {{4, 0}, {1, 3}}, {{4, 1}, {2, 3}}}},
        {"top right to bottom left",
         GradientTopRightToBottomLeft,
         {{{4, 0}, {4, 0}}, {{3, 0}, {4, 1}}, {{2, 0}, {4, 2}}, {{1, 0}, {4, 3}}, {{0, 0}, {3, 3}}, {{0, 1}, {2, 3}}}},
    };
    // Moves the rectangle away from the origin, so that a line computed without rect.left or
    // rect.top lands in the wrong place.
    const POINT offset = {2, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(9, 8, kWhite);
        RECT rect = {offset.x, offset.y, offset.x + 4, offset.y + 3};
        EXPECT_EQ(OffscreenBuffer::FillGradient(drawn.Dc(), &rect, kBlack, RGB(60, 0, 0), c.direction), 0);

        Canvas expected(9, 8, kWhite);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Red 60 over six steps is 10 a step, so line i needs no rounding here.
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(10 * i, 0, 0));
            HGDIOBJ old = SelectObject(expected.Dc(), pen);
            POINT points[2] = {{c.lines[i].from.x + offset.x, c.lines[i].from.y + offset.y},
                               {c.lines[i].to.x + offset.x, c.lines[i].to.y + offset.y}};
            // Polyline leaves out the final point of a line. Drawing the expected picture with it
            // applies the same end point rule without listing pixels by hand.
            Polyline(expected.Dc(), points, 2);
            // The pen has to leave the DC before it is deleted, since GDI does not free a pen that
            // is still selected.
            SelectObject(expected.Dc(), old);
            DeleteObject(pen);
        }
        EXPECT_EQ(Joined(drawn.Picture()), Joined(expected.Picture()));
        EXPECT_TRUE(drawn.SameAs(expected));
    }
    // The right edge itself is drawn: (4, 1) belongs to step 5 going down
    // to the right.
    Canvas canvas(9, 8, kWhite);
    // x = 4 equals rect.right, which the straight gradients leave unpainted. The expected colour
    // follows from the line number: 4 + 1 = 5 gives red 50, and 1 + 0 = 1 gives red 10.
    RECT rect = {0, 0, 4, 3};
    OffscreenBuffer::FillGradient(canvas.Dc(), &rect, kBlack, RGB(60, 0, 0), GradientTopLeftToBottomRight);
    EXPECT_EQ(canvas.Colour(4, 1), RGB(50, 0, 0));
    EXPECT_EQ(canvas.Colour(1, 0), RGB(10, 0, 0));
}

// A rectangle without extent, one turned upside down (1 - 5 = -4 steps) and a direction outside 0
// to 3 all count as success with nothing painted. Of the inputs tried here, the null DC alone
// gives an error, 87.
TEST_F(GradientTest, DrawsNothingWithoutStepsOrDirection) {
    struct Case {
        const char* name;
        RECT rect;
        int direction;
    } cases[] = {
        {"no height, top to bottom", {1, 1, 6, 1}, GradientTopToBottom},
        {"upside down, top to bottom", {1, 5, 6, 1}, GradientTopToBottom},
        {"no width, left to right", {3, 1, 3, 6}, GradientLeftToRight},
        {"empty, diagonal", {2, 2, 2, 2}, GradientTopLeftToBottomRight},
        {"unknown direction 4", {1, 1, 6, 6}, 4},
        {"unknown direction -1", {1, 1, 6, 6}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8, kWhite);
        EXPECT_EQ(OffscreenBuffer::FillGradient(canvas.Dc(), &c.rect, kBlack, kWhite, c.direction), 0);
        EXPECT_TRUE(canvas.SameAs(Canvas(8, 8, kWhite))) << Joined(canvas.Picture());
    }
    RECT rect = {0, 0, 4, 4};
    EXPECT_EQ(OffscreenBuffer::FillGradient(NULL, &rect, kBlack, kWhite, GradientTopToBottom), 87);
}

// FillGradient selects pens of its own and must put back the one it found. If it did not, the
// caller's next line would come out in a gradient colour.
TEST_F(GradientTest, LeavesTheDcsPen) {
    Canvas canvas(8, 8, kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(canvas.Dc(), pen);
    RECT rect = {0, 0, 6, 6};
    for (int direction = 0; direction < 4; ++direction) {
        OffscreenBuffer::FillGradient(canvas.Dc(), &rect, kBlack, kWhite, direction);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), HGDIOBJ(pen)) << "direction " << direction;
    }
    SelectObject(canvas.Dc(), old);
    DeleteObject(pen);
}

// ---------------------------------------------------------------------------
// DrawBevelFrame

using BevelFrameTest = DrawingTest;

TEST_F(BevelFrameTest, DrawsEightLinesWithCutCorners) {
    Canvas target(16, 12, kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    {
        // The frame is drawn in the buffer's memory DC and reaches the target only through
        // CopyToTarget. The inner block destroys the buffer before the pen is deleted and the
        // target is read.
        OffscreenBuffer buffer(target.Dc());
        HGDIOBJ old = SelectObject(buffer.GetMemoryDC(), pen);
        // Right and bottom are exclusive: the frame covers columns 2 to 11 and rows 1 to 8.
        RECT rect = {2, 1, 12, 9};
        EXPECT_EQ(buffer.DrawBevelFrame(&rect, RGB(0, 0, 0xFF), RGB(0, 0xFF, 0), RGB(0xFF, 0, 0)), 0);
        EXPECT_EQ(GetCurrentObject(buffer.GetMemoryDC(), OBJ_PEN), HGDIOBJ(pen));
        SelectObject(buffer.GetMemoryDC(), old);
        buffer.CopyToTarget();
    }
    DeleteObject(pen);
    std::string picture;
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            COLORREF c = target.Colour(x, y);
            // One letter for each of the three frame colours and a dot for the background. Any
            // other colour turns into '?', so a wrong shade cannot pass as background.
            picture += c == RGB(0, 0, 0xFF)   ? 'O'
                       : c == RGB(0, 0xFF, 0) ? 'T'
                       : c == RGB(0xFF, 0, 0) ? 'B'
                       : c == kWhite          ? '.'
                                              : '?';
        }
        picture += '\n';
    }
    // The outer lines stop one pixel short of the corners, which leaves (2, 1) and its three
    // counterparts white. Where the inner lines meet, the top one owns the upper right pixel (10,
    // 2) and the bottom one the lower left pixel (3, 7).
    EXPECT_EQ(picture,
              "................\n"
              "...OOOOOOOO.....\n"
              "..OTTTTTTTTO....\n"
              "..OT......BO....\n"
              "..OT......BO....\n"
              "..OT......BO....\n"
              "..OT......BO....\n"
              "..OBBBBBBBBO....\n"
              "...OOOOOOOO.....\n"
              "................\n"
              "................\n"
              "................\n");
}

// ---------------------------------------------------------------------------
// DrawTextEllipsis

// A real font; the cases take their widths from measuring it.
class TextEllipsisTest : public DrawingTest {
protected:
    void SetUp() override {
        // Takes the object count before the font exists. Created earlier, the font would be part
        // of the count, and deleting it would look like a mismatch.
        DrawingTest::SetUp();
        // Without antialiasing no glyph edge is blended, which keeps the pixel comparison exact.
        font_ = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                            TEXT("DejaVu Sans"));
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        // Before the base TearDown, which would otherwise count the font as leaked.
        DeleteObject(font_);
        DrawingTest::TearDown();
    }

    // Nothing is drawn, so a canvas of one pixel is enough. With NULL for the fit count, the
    // maximum width of 0 is ignored and the size covers the whole text.
    LONG Width(const WText& text) {
        Canvas canvas(1, 1, kWhite);
        HGDIOBJ old = SelectObject(canvas.Dc(), font_);
        SIZE size = {0, 0};
        GetTextExtentExPointW(canvas.Dc(), text.c_str(), static_cast<int>(text.size()), 0, NULL, NULL, &size);
        SelectObject(canvas.Dc(), old);
        return size.cx;
    }

    // Draws with DrawTextEllipsis on one canvas and the expected text with
    // DrawTextW on another; both must agree in result, pixels and what they
    // leave in their rectangles.
    void ExpectDrawn(const WText& text, LONG available, const WText& shown, UINT flags = 0) {
        // Both calls get the same format, and without DT_NOCLIP each cuts the text at its
        // rectangle. That makes texts wider than `available` comparable too.
        const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | flags;
        Canvas drawn(120, 20, kWhite);
        Canvas expected(120, 20, kWhite);
        HGDIOBJ oldDrawn = SelectObject(drawn.Dc(), font_);
        HGDIOBJ oldExpected = SelectObject(expected.Dc(), font_);
        RECT rect = {2, 0, 2 + available, 20};
        RECT expectedRect = rect;
        int result = OffscreenBuffer::DrawTextEllipsis(drawn.Dc(), text.c_str(), &rect, format);
        int expectedResult =
            DrawTextW(expected.Dc(), shown.c_str(), static_cast<int>(shown.size()), &expectedRect, format);
        EXPECT_EQ(result, expectedResult);
        // Rules out two calls that agree merely because both failed. `shown` must therefore not be
        // empty.
        EXPECT_GT(result, 0);
        EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
                  std::vector<LONG>({expectedRect.left, expectedRect.top, expectedRect.right, expectedRect.bottom}));
        EXPECT_TRUE(drawn.SameAs(expected)) << Joined(drawn.Picture()) << "expected\n" << Joined(expected.Picture());
        SelectObject(drawn.Dc(), oldDrawn);
        SelectObject(expected.Dc(), oldExpected);
    }

    HFONT font_ = NULL;
};

// A text as wide as the rectangle still fits, but a shortened one must be strictly narrower. The
// first candidate swaps the last three characters for dots, so "ABCDEF" is tried as "ABC...", and
// later ones lose a character at a time. With exactly the width of "ABC..." available, that
// candidate is refused and "AB..." is drawn. When no candidate fits, the dots are drawn all the
// same and get clipped.
TEST_F(TextEllipsisTest, ShortensUntilStrictlyNarrower) {
    const WText text = TEXT("ABCDEF");
    const LONG full = Width(text);
    const LONG three = Width(TEXT("ABC..."));
    const LONG two = Width(TEXT("AB..."));
    // The cases below rely on these widths. If "ABC..." were not narrower than full - 1, the
    // second case would end at a shorter text through no change in the code.
    ASSERT_LT(three, full - 1);
    ASSERT_LT(two, three);
    {
        SCOPED_TRACE("exactly as wide as the text: drawn whole");
        ExpectDrawn(text, full, text);
    }
    {
        SCOPED_TRACE("one pixel less: three characters and the dots");
        ExpectDrawn(text, full - 1, TEXT("ABC..."));
    }
    {
        SCOPED_TRACE("exactly as wide as the first candidate: not accepted");
        ExpectDrawn(text, three, TEXT("AB..."));
    }
    {
        SCOPED_TRACE("one pixel more than the first candidate");
        ExpectDrawn(text, three + 1, TEXT("ABC..."));
    }
    {
        SCOPED_TRACE("nothing fits: the dots alone");
        ExpectDrawn(text, 1, TEXT("..."));
    }
}

// With fewer than three characters there is nothing to swap for the dots, so the text is handed on
// whole and clipped, although it is three pixels too wide.
TEST_F(TextEllipsisTest, TextsShorterThanTheDotsAreDrawnWhole) {
    const LONG two = Width(TEXT("WW"));
    ExpectDrawn(TEXT("WW"), two - 3, TEXT("WW"));
}

// DT_CALCRECT draws nothing and hands back the rectangle of the text that
// would be drawn, whole or shortened.
TEST_F(TextEllipsisTest, CalcRectGivesTheCallerTheTextsRectangle) {
    const LONG full = Width(TEXT("ABCDEF"));
    // 30 pixels to spare, so the right edge has to move in to the width of the text. A result that
    // stayed in a copy of the rectangle would leave the caller's at its old size.
    ExpectDrawn(TEXT("ABCDEF"), full + 30, TEXT("ABCDEF"), DT_CALCRECT);
    ExpectDrawn(TEXT("ABCDEF"), full - 1, TEXT("ABC..."), DT_CALCRECT);
}

TEST_F(TextEllipsisTest, EmptyOrNullTextDrawsNothingAndLeavesTheRectangleAlone) {
    Canvas canvas(40, 20, kWhite);
    RECT rect = {0, 0, 40, 20};
    // DT_CALCRECT would normally resize the rectangle, so its unchanged edges show that the call
    // returned before any measuring.
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(canvas.Dc(), TEXT(""), &rect, DT_SINGLELINE | DT_CALCRECT), 0);
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(canvas.Dc(), NULL, &rect, DT_SINGLELINE | DT_CALCRECT), 0);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.bottom, 20);
    // The empty text is noticed before the rectangle is looked at: a null rectangle gives 0 here
    // and 87 only once there is text to draw.
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(canvas.Dc(), TEXT(""), NULL, DT_SINGLELINE), 0);
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(canvas.Dc(), NULL, NULL, DT_SINGLELINE), 0);
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(canvas.Dc(), TEXT("text"), NULL, DT_SINGLELINE), 87);
    EXPECT_EQ(OffscreenBuffer::DrawTextEllipsis(NULL, TEXT("text"), &rect, DT_SINGLELINE), 87);
    EXPECT_TRUE(canvas.SameAs(Canvas(40, 20, kWhite)));
}

} // namespace
