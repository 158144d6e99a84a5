// The off-screen buffer and bitmap drawing, on real pixels of the platform.
#include <gtest/gtest.h>

#include "support/canvas.h"
#include "row/offscreen_buffer.h"
#include "support/gdi_balance.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kGreen = RGB(0, 0xA0, 0);
constexpr COLORREF kRed = RGB(0xE0, 0, 0);

// A picture that shows any pixel out of place.
void PaintPattern(Canvas& canvas) {
    // RGB keeps the low byte of each value, so the picture repeats every 256 pixels, and within
    // such a block no two pixels share a colour. Pixel (10, 4) gets red 10, green 4 and blue 82.
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            SetPixel(canvas.Dc(), x, y, RGB(x, y, (x * 7 + y * 3) & 0xFF));
        }
    }
}

using OffscreenBufferTest = qtp::test::GdiBalanceTest;

TEST_F(OffscreenBufferTest, CoversTheScreenAndStartsAsTheTargetsPicture) {
    const SIZE screenSize = ScreenSize();
    Canvas screen(screenSize.cx, screenSize.cy, kGrey);
    PaintPattern(screen);
    // This copy is taken before the buffer exists, so the last check sees a change made by its
    // constructor, its copy or its destructor.
    Canvas before(screen.Width(), screen.Height(), kGrey);
    BitBlt(before.Dc(), 0, 0, screen.Width(), screen.Height(), screen.Dc(), 0, 0, SRCCOPY);
    {
        // The inner block ends the buffer's life before the target is compared again.
        OffscreenBuffer buffer(screen.Dc());
        ASSERT_NE(buffer.GetMemoryDC(), nullptr);
        // Steps of 7 and 5 look at one pixel in 35. They can miss the last row and column: with a
        // width of 1920 the last x visited is 1915. The bottom right corner is therefore checked
        // by itself below.
        for (int y = 0; y < screen.Height(); y += 7) {
            for (int x = 0; x < screen.Width(); x += 5) {
                ASSERT_EQ(GetPixel(buffer.GetMemoryDC(), x, y), screen.Colour(x, y)) << x << "," << y;
            }
        }
        const int right = screen.Width() - 1, bottom = screen.Height() - 1;
        EXPECT_EQ(GetPixel(buffer.GetMemoryDC(), right, bottom), screen.Colour(right, bottom));
        EXPECT_EQ(buffer.CopyToTarget(), 0);
    }
    EXPECT_TRUE(screen.SameAs(before)) << "a paint that draws nothing changed the target";
}

TEST_F(OffscreenBufferTest, ShowsItsDrawingOnlyAfterTheCopy) {
    Canvas target(60, 40, kGrey);
    OffscreenBuffer buffer(target.Dc());
    RECT area = {10, 10, 20, 15};
    HBRUSH brush = CreateSolidBrush(kGreen);
    FillRect(buffer.GetMemoryDC(), &area, brush);
    // FillRect does not leave the brush selected in the device context, so it can be deleted at
    // once.
    DeleteObject(brush);
    EXPECT_EQ(target.Colour(10, 10), kGrey);
    EXPECT_EQ(buffer.CopyToTarget(), 0);
    EXPECT_EQ(target.Colour(10, 10), kGreen);
    // FillRect leaves out the right and bottom edges: the area from (10, 10) to (20, 15) ends with
    // pixel (19, 14), and (20, 14) stays grey. The far corner stays grey too, because the buffer
    // started as the target's picture.
    EXPECT_EQ(target.Colour(19, 14), kGreen);
    EXPECT_EQ(target.Colour(20, 14), kGrey);
    EXPECT_EQ(target.Colour(59, 39), kGrey);
}

TEST_F(OffscreenBufferTest, OnANullTargetHoldsNothingAndDrawsNothing) {
    OffscreenBuffer buffer(NULL);
    EXPECT_EQ(buffer.GetMemoryDC(), nullptr);
    HBITMAP picture = CreatePicture(4, 4, [](int, int) { return kRed; });
    const COLORREF key = kMagenta;
    RECT rect = {0, 0, 10, 10};
    // Picture, key and rectangle are all usable, so the missing target alone causes these results.
    // The bevel frame and the copy answer 0 here, so a caller cannot tell from them that nothing
    // was drawn.
    EXPECT_EQ(buffer.DrawBitmap(picture, 0, 0, NULL), 87);
    EXPECT_EQ(buffer.DrawBitmap(picture, 0, 0, &key), 87);
    EXPECT_EQ(buffer.FillGradient(&rect, kRed, kGreen, GradientTopToBottom), 87);
    EXPECT_EQ(buffer.DrawTextEllipsis(TEXT("text"), &rect, DT_SINGLELINE), 87);
    EXPECT_EQ(buffer.DrawBevelFrame(&rect, kRed, kGreen, kGrey), 0);
    EXPECT_EQ(buffer.CopyToTarget(), 0);
    DeleteObject(picture);
}

// A 4 x 4 picture: magenta in its top-left 2 x 2, red elsewhere.
class DrawBitmapTest : public OffscreenBufferTest {
protected:
    void SetUp() override {
        OffscreenBufferTest::SetUp();
        // The picture is made after the base's SetUp and deleted before its TearDown, so it lives
        // wholly inside the span the base class watches.
        picture_ = CreatePicture(4, 4, [](int x, int y) { return x < 2 && y < 2 ? kMagenta : kRed; });
    }
    void TearDown() override {
        DeleteObject(picture_);
        OffscreenBufferTest::TearDown();
    }

    // What (x, y) of a grey 10 x 10 canvas shows after the picture was
    // drawn at (3, 2): 'm' magenta, 'r' red, '.' grey.
    static std::string Drawn(const Canvas& canvas) {
        std::string rows;
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                COLORREF c = canvas.Colour(x, y);
                // Any other colour becomes '?', so a blended or wrong pixel shows up in the
                // printed rows instead of passing for a known one.
                rows += c == kMagenta ? 'm' : c == kRed ? 'r' : c == kGrey ? '.' : '?';
            }
            rows += '\n';
        }
        return rows;
    }

    HBITMAP picture_ = NULL;
};

TEST_F(DrawBitmapTest, CopiesEveryPixelWithoutATransparentColour) {
    Canvas canvas(10, 8, kGrey);
    EXPECT_EQ(OffscreenBuffer::DrawBitmap(canvas.Dc(), picture_, 3, 2, NULL), 0);
    EXPECT_EQ(Drawn(canvas),
              "..........\n"
              "..........\n"
              "...mmrr...\n"
              "...mmrr...\n"
              "...rrrr...\n"
              "...rrrr...\n"
              "..........\n"
              "..........\n");
}

TEST_F(DrawBitmapTest, LeavesTheDestinationWhereThePictureHasTheTransparentColour) {
    Canvas canvas(10, 8, kGrey);
    const COLORREF key = kMagenta;
    // The key matches the picture's top left 2 x 2, so canvas pixels (3, 2) to (4, 3) keep their
    // grey while the red ones are copied.
    EXPECT_EQ(OffscreenBuffer::DrawBitmap(canvas.Dc(), picture_, 3, 2, &key), 0);
    EXPECT_EQ(Drawn(canvas),
              "..........\n"
              "..........\n"
              ".....rr...\n"
              ".....rr...\n"
              "...rrrr...\n"
              "...rrrr...\n"
              "..........\n"
              "..........\n");
}

TEST_F(DrawBitmapTest, MayStandPartlyOutsideTheDestination) {
    Canvas canvas(10, 8, kGrey);
    // At (-1, -1) the picture's first row and column fall outside. Its pixel (1, 1), the last
    // magenta one, lands on (0, 0), and 3 x 3 pixels remain. Being cut off is no error: the result
    // is still 0.
    EXPECT_EQ(OffscreenBuffer::DrawBitmap(canvas.Dc(), picture_, -1, -1, NULL), 0);
    EXPECT_EQ(Drawn(canvas),
              "mrr.......\n"
              "rrr.......\n"
              "rrr.......\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n");
}

TEST_F(DrawBitmapTest, MemberFormDrawsIntoTheBuffer) {
    Canvas canvas(10, 8, kGrey);
    OffscreenBuffer buffer(canvas.Dc());
    const COLORREF key = kMagenta;
    EXPECT_EQ(buffer.DrawBitmap(picture_, 3, 2, &key), 0);
    // Pixel (5, 2) is the picture's (2, 0), which is red. It stays grey on the canvas until
    // CopyToTarget, while (3, 2) has the key colour and stays grey even afterwards.
    EXPECT_EQ(canvas.Colour(5, 2), kGrey);
    buffer.CopyToTarget();
    EXPECT_EQ(canvas.Colour(5, 2), kRed);
    EXPECT_EQ(canvas.Colour(3, 2), kGrey);
}

TEST_F(DrawBitmapTest, RefusesWhatItCannotDraw) {
    Canvas canvas(10, 8, kGrey);
    const COLORREF key = kMagenta;
    // The deleted context leaves a handle that is not null but no longer works, which gets past a
    // plain null test and gives -1 instead of 87.
    HDC gone = CreateCompatibleDC(NULL);
    DeleteDC(gone);
    // GDI lets a bitmap be selected into only one device context at a time, so this one cannot be
    // selected into a second context for drawing.
    Canvas elsewhere(4, 4, kRed); // its bitmap is selected into its own DC
    const Canvas blank(10, 8, kGrey);
    struct Case {
        const char* name;
        HDC dc;
        HBITMAP bitmap;
        int result;
    } cases[] = {
        {"null device context", NULL, picture_, 87},
        {"null bitmap", canvas.Dc(), NULL, 87},
        {"working device context not made", gone, picture_, -1},
        {"bitmap selected into another DC", canvas.Dc(), elsewhere.Bitmap(), 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs without and with a key, since both ways must refuse with the same result
        // and leave the canvas as it was.
        EXPECT_EQ(OffscreenBuffer::DrawBitmap(c.dc, c.bitmap, 3, 2, NULL), c.result);
        EXPECT_EQ(OffscreenBuffer::DrawBitmap(c.dc, c.bitmap, 3, 2, &key), c.result);
        EXPECT_TRUE(canvas.SameAs(blank)) << Drawn(canvas);
    }
}

} // namespace
