// Text beyond the recorded cases: the font mapper's choices, sizes, styles,
// quality, and the layout rules of DrawTextW and ExtTextOutW.
#include "platform/gdi/gdi_fixture.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using gdi_test::Canvas;

namespace {

// Measures and draws text on small canvases and checks the answers against fontconfig, against
// other measurements of the same font, or against the pixels left behind. MakeFont builds a font,
// WithFont keeps it selected for a scope, and Face, Line and Ink then read the device context or
// canvas, so their results depend on which font is selected at that moment. Most expectations are
// relations, such as three lines being three times Line, and so hold for different font files. A
// WithFont must be declared after its Canvas, so that it is destroyed while the device context
// still exists.
HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE quality = 0,
               BYTE underline = 0, BYTE strikeOut = 0) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfItalic = italic;
    log.lfQuality = quality;
    log.lfUnderline = underline;
    log.lfStrikeOut = strikeOut;
    // At most 31 characters are copied, and copy writes no terminator. The zeroed structure
    // supplies it, so a longer name is cut and still ends properly.
    std::u16string(face).copy(log.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&log);
}

// Owns the font it is given: the destructor deletes it, so a caller must not delete it or pass a
// stock font. Scopes on one device context must nest, because each restores the font it found.
class WithFont {
public:
    WithFont(HDC dc, HFONT font) : dc_(dc), font_(font), previous_(SelectObject(dc, font)) {}
    ~WithFont() {
        // The earlier font goes back first, since a font should not be deleted while it is
        // selected.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
};

std::u16string Face(HDC dc) {
    // Zero filling makes the result an empty string if the call writes nothing.
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    return face;
}

// What fontconfig itself picks for a family name.
std::u16string FontconfigFamily(const char* name) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    // FcFontMatch expects a pattern that has been through both substitutions, first the
    // configuration's rules and then the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    std::u16string out;
    // The family string belongs to the match, so it is copied out before the match is destroyed.
    // Each byte becomes one UTF-16 unit, which is right for ASCII names only. Without a match the
    // result stays empty.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        for (const FcChar8* p = family; *p; ++p) out += static_cast<char16_t>(*p);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return out;
}

// Counts the pixels that are not white, so it relies on a white background. Pixels neither white
// nor black are added to *grey, which is not reset here: a caller that reuses its counter must
// clear it first.
int Ink(const Canvas& c, int* grey = nullptr) {
    int ink = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            DWORD p = c.Pixel(x, y);
            if (p == 0xFFFFFF) continue;
            ++ink;
            if (grey && p != 0) ++*grey;
        }
    return ink;
}

// The line height of the font selected now, which the tests use as their unit for DrawTextW
// results.
int Line(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

} // namespace

// The expected face is asked of fontconfig at run time, so the first loop holds whichever of these
// fonts are installed.
TEST(FontMapper, MissingFacesFallBackAsFontconfigChooses) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(10, 10);
    for (const char* name : {"Tahoma", "No Such Face At All", "DejaVu Sans", "Liberation Serif", "Arial"}) {
        SCOPED_TRACE(name);
        std::u16string wide(name, name + std::strlen(name));
        WithFont font(c.Dc(), MakeFont(wide.c_str(), -12));
        EXPECT_EQ(Face(c.Dc()), FontconfigFamily(name));
    }
    // The device's logical faces, and the stock fonts that use them.
    for (const char16_t* logical : {u"System", u"MS Shell Dlg", u"ms sans serif"}) {
        WithFont font(c.Dc(), MakeFont(logical, -12));
        EXPECT_EQ(Face(c.Dc()), u"Liberation Sans");
    }
    // Every WithFont above has ended, so the font the canvas started with is selected again.
    EXPECT_EQ(Face(c.Dc()), u"Liberation Sans") << "the stock system font";
    // Filled with x so that the terminator has to come from the call: three letters and a null
    // make the 4 it returns.
    WCHAR tiny[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetTextFaceW(c.Dc(), 4, tiny), 4);
    EXPECT_EQ(std::u16string(tiny), u"Lib");
    // Without a buffer the answer is the length needed: 15 characters of "Liberation Sans" and the
    // terminator make 16.
    EXPECT_EQ(GetTextFaceW(c.Dc(), 0, nullptr), 16);
}

TEST(FontMapper, HeightsPositiveNegativeAndDefault) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(10, 10);
    for (LONG h = 6; h <= 48; ++h) {
        SCOPED_TRACE(h);
        WithFont cell(c.Dc(), MakeFont(u"Liberation Sans", h));
        // One pixel either way is allowed because the font's scaled cell need not come out at
        // exactly the height asked for.
        EXPECT_LE(std::abs(Line(c.Dc()) - h), 1) << "a positive height asks for the cell";
    }
    int defaultHeight, sixteen;
    {
        WithFont zero(c.Dc(), MakeFont(u"Liberation Sans", 0));
        defaultHeight = Line(c.Dc());
    }
    {
        WithFont cell(c.Dc(), MakeFont(u"Liberation Sans", 16));
        sixteen = Line(c.Dc());
    }
    EXPECT_EQ(defaultHeight, sixteen) << "0 asks for the default cell of 16 pixels";
    // A negative height asks for the em, not the cell. The em is capped at 1000 pixels and the
    // cell is somewhat different from the em, hence the loose bounds of 900 and 1300.
    WithFont em(c.Dc(), MakeFont(u"Liberation Sans", -100000));
    EXPECT_GT(Line(c.Dc()), 900) << "huge sizes are capped, not refused";
    EXPECT_LT(Line(c.Dc()), 1300);
}

namespace {

// How far right the ink of an upright stroke ("l") leans from its bottom
// quarter to its top quarter, in pixels.
double Lean(BYTE italic) {
    Canvas c(40, 40);
    // Without anti-aliasing the ink is pure black, so comparing pixels with 0 finds the whole
    // stroke.
    WithFont f(c.Dc(), MakeFont(u"DejaVu Sans", -32, FW_NORMAL, italic, NONANTIALIASED_QUALITY));
    SetBkMode(c.Dc(), TRANSPARENT);
    TextOutW(c.Dc(), 10, 2, u"l", 1);
    // Starting values outside the canvas let the first black pixel set both ends. The bottom is
    // the last inked row itself, not the row after it.
    int top = c.Height(), bottom = -1;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) == 0) top = std::min(top, y), bottom = std::max(bottom, y);
    // Average x of the black pixels in rows from up to but not including to, or 0 where there are
    // none.
    auto meanX = [&](int from, int to) {
        double sum = 0;
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < c.Width(); ++x)
                if (c.Pixel(x, y) == 0) sum += x, ++n;
        return n ? sum / n : 0.0;
    };
    // Ink in rows 8 to 31 is 24 rows high, so a quarter is 6: rows 8 to 13 are compared with rows
    // 26 to 31. A positive result means the top lies further right.
    const int quarter = (bottom - top + 1) / 4;
    return meanX(top, top + quarter) - meanX(bottom + 1 - quarter, bottom + 1);
}

} // namespace

// Whether the installed files have these styles or not: a face without them
// gets them made up, as the device does.
TEST(FontMapper, WeightAndSlantPickTheirFaces) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(10, 10);
    SIZE regular{}, bold{};
    {
        WithFont f(c.Dc(), MakeFont(u"DejaVu Sans", -20));
        GetTextExtentPoint32W(c.Dc(), u"Quillon Tunes", 13, &regular);
    }
    {
        WithFont f(c.Dc(), MakeFont(u"DejaVu Sans", -20, FW_BOLD));
        GetTextExtentPoint32W(c.Dc(), u"Quillon Tunes", 13, &bold);
        TEXTMETRICW tm{};
        GetTextMetricsW(c.Dc(), &tm);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        EXPECT_EQ(tm.tmItalic, 0);
    }
    // Comparing widths shows that the weight reaches the glyph advances and not just the reported
    // metrics.
    EXPECT_GT(bold.cx, regular.cx);
    {
        WithFont italic(c.Dc(), MakeFont(u"DejaVu Sans", -20, FW_NORMAL, TRUE));
        TEXTMETRICW tm{};
        GetTextMetricsW(c.Dc(), &tm);
        // The italic flag is reported as 255, although the font was requested with TRUE, which is
        // 1.
        EXPECT_EQ(tm.tmItalic, 255);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    }
    EXPECT_LT(std::abs(Lean(FALSE)), 0.5) << "upright";
    EXPECT_GT(Lean(TRUE), 3.0) << "slanted";
}

// Logical fonts with fields at the ends of their range, as a damaged or
// hostile settings record carries them: the font is made, its metrics stay
// within the caps of the em (1000 pixels) and of the average width (1000
// pixels), and measuring and drawing with it stay sane.
TEST(FontMapper, ExtremeFieldsGiveCappedMetrics) {
    gdi_test::NoLeaks noLeaks;
    constexpr LONG kMin = std::numeric_limits<LONG>::min(), kMax = std::numeric_limits<LONG>::max();
    struct Case {
        const char* name;
        LONG height, width, weight, escapement;
        LONG averageWidth; // expected, or 0 for "the face's own"
    };
    const Case cases[] = {
        {"width INT_MIN", -12, kMin, FW_BOLD, 0, 1000}, {"width INT_MAX", -12, kMax, FW_BOLD, 0, 1000},
        {"width -7", -12, -7, FW_NORMAL, 0, 7},         {"height INT_MIN", kMin, 0, FW_NORMAL, 0, 0},
        {"height INT_MAX", kMax, 0, FW_NORMAL, 0, 0},   {"weight INT_MAX", -12, 0, kMax, 0, 0},
        {"weight INT_MIN", -12, 0, kMin, 0, 0},         {"escapement INT_MIN", -12, 0, FW_NORMAL, kMin, 0},
        {"all at once", kMin, kMin, kMax, kMax, 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(64, 32);
        LOGFONTW log{};
        log.lfHeight = k.height;
        log.lfWidth = k.width;
        log.lfWeight = k.weight;
        log.lfEscapement = k.escapement;
        log.lfOrientation = k.escapement;
        std::u16string(u"DejaVu Sans").copy(log.lfFaceName, LF_FACESIZE - 1);
        HFONT font = CreateFontIndirectW(&log);
        // Stops here on a null font, before WithFont takes it over and the measurements run on
        // some other font.
        ASSERT_NE(font, nullptr);
        WithFont selected(c.Dc(), font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.Dc(), &tm));
        EXPECT_GE(tm.tmHeight, 1);
        EXPECT_LE(tm.tmHeight, 1300);
        EXPECT_GE(tm.tmAscent, 0);
        EXPECT_GE(tm.tmDescent, 0);
        // A requested width comes back as its magnitude, capped: -7 gives 7, and both ends of the
        // range give 1000. Width 0 leaves the face's own average, of which only a lower bound is
        // known.
        if (k.averageWidth) {
            EXPECT_EQ(tm.tmAveCharWidth, k.averageWidth);
        } else {
            EXPECT_GE(tm.tmAveCharWidth, 1);
        }
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_LE(tm.tmMaxCharWidth, 4000);
        EXPECT_GE(tm.tmWeight, 1);
        EXPECT_LE(tm.tmWeight, 1000);

        int widths[13] = {};
        // The extent starts at -1 and the widths at 0, so a call that filled in neither would fail
        // the comparison of the two below.
        SIZE extent{-1, -1};
        ASSERT_TRUE(GetTextExtentExPointW(c.Dc(), u"Quillon Tunes", 13, 0, nullptr, widths, &extent));
        // The widths are running totals from the start of the text, so they may not decrease, and
        // the last equals the whole extent.
        for (int i = 1; i < 13; ++i) EXPECT_GE(widths[i], widths[i - 1]) << i;
        EXPECT_EQ(extent.cx, widths[12]);
        EXPECT_LE(extent.cx, 13 * tm.tmMaxCharWidth);

        // Tabs stop at eight average widths; the rectangle comes back.
        RECT r{0, 0, 0, 0};
        EXPECT_GT(DrawTextW(c.Dc(), u"a\tb", -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE), 0);
        // An average width of 7 puts the first stop at 56, and the capped width of 1000 puts it at
        // 8000. The b after the tab can only add to that.
        EXPECT_GE(r.right, std::min<LONG>(8 * tm.tmAveCharWidth, 8000));
        // Drawn into a small canvas and into a rectangle over the whole range.
        RECT all{kMin, kMin, kMax, kMax};
        EXPECT_GT(DrawTextW(c.Dc(), u"Quillon\tTunes", -1, &all, DT_EXPANDTABS | DT_WORDBREAK | DT_END_ELLIPSIS), 0);
        RECT row{0, 0, 64, 32};
        EXPECT_GT(DrawTextW(c.Dc(), u"Quillon Tunes", -1, &row, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS), 0);
    }
}

TEST(TextOutput, QualityUnderlineAndStrikeout) {
    gdi_test::NoLeaks noLeaks;
    int grey = 0;
    {
        Canvas c(120, 30);
        WithFont f(c.Dc(), MakeFont(u"Liberation Sans", -16));
        TextOutW(c.Dc(), 2, 2, u"Quillon", 7);
        Ink(c, &grey);
        EXPECT_GT(grey, 0) << "anti-aliased by default";
    }
    int plain = 0;
    {
        Canvas c(120, 30);
        WithFont f(c.Dc(), MakeFont(u"Liberation Sans", -16, FW_NORMAL, 0, NONANTIALIASED_QUALITY));
        TextOutW(c.Dc(), 2, 2, u"Quillon", 7);
        // Ink adds to the counter, which still holds the grey pixels of the anti-aliased text.
        grey = 0;
        plain = Ink(c, &grey);
        EXPECT_EQ(grey, 0) << "only the text colour";
        EXPECT_GT(plain, 0);
    }
    // Each pass sets exactly one of the two styles, so the metrics checks also show that neither
    // flag switches on the other.
    for (bool underline : {true, false}) {
        SCOPED_TRACE(underline ? "underline" : "strikeout");
        Canvas c(120, 30);
        WithFont f(c.Dc(),
                   MakeFont(u"Liberation Sans", -16, FW_NORMAL, 0, NONANTIALIASED_QUALITY, underline, !underline));
        TextOutW(c.Dc(), 2, 2, u"Quillon", 7);
        SIZE extent{};
        GetTextExtentPoint32W(c.Dc(), u"Quillon", 7, &extent);
        // Some row is dark across the whole extent of the text.
        bool bar = false;
        for (int y = 0; y < 30 && !bar; ++y) {
            int run = 0;
            // Counts black pixels from the drawing position 2 across the measured width. A row of
            // glyphs has gaps, so only an unbroken bar can equal the extent; this needs the
            // non-anti-aliased font, as a grey pixel would not count.
            for (int x = 2; x < 2 + extent.cx; ++x) run += c.Pixel(x, y) == 0;
            bar = run == extent.cx;
        }
        EXPECT_TRUE(bar);
        TEXTMETRICW tm{};
        GetTextMetricsW(c.Dc(), &tm);
        EXPECT_EQ(tm.tmUnderlined != 0, underline);
        EXPECT_EQ(tm.tmStruckOut != 0, !underline);
    }
}

TEST(TextOutput, ExtTextOutOpaqueAndClipped) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(60, 20);
    WithFont f(c.Dc(), MakeFont(u"Liberation Sans", -14));
    SetBkColor(c.Dc(), RGB(0, 255, 0));
    // ETO_OPAQUE fills the box with the background colour even in transparent mode, which the
    // green corner pixel checks below.
    SetBkMode(c.Dc(), TRANSPARENT);
    RECT box{10, 2, 30, 18};
    // Six wide letters starting at x 12 run well past the box's right edge at 30, so the white
    // pixels outside depend on the clipping.
    EXPECT_TRUE(ExtTextOutW(c.Dc(), 12, 3, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWW", 6, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 2 && y < 18;
            if (!inside) {
                EXPECT_EQ(c.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
            }
        }
    // The text starts at 12, 3, so this corner shows the fill and no glyph.
    EXPECT_EQ(c.Pixel(10, 2), 0x00FF00u);
    // These distances replace the font's own advances, which are much narrower for an i.
    const INT spacing[3] = {20, 20, 20};
    Canvas spaced(70, 20);
    WithFont g(spaced.Dc(), MakeFont(u"Liberation Sans", -14));
    SetBkMode(spaced.Dc(), TRANSPARENT);
    EXPECT_TRUE(ExtTextOutW(spaced.Dc(), 0, 0, 0, nullptr, u"iii", 3, spacing));
    // Three separate strokes, each starting where its spacing puts it.
    std::vector<int> starts;
    bool previous = false;
    for (int x = 0; x < 70; ++x) {
        bool ink = false;
        for (int y = 0; y < 20; ++y) ink |= spaced.Pixel(x, y) != 0xFFFFFF;
        // A stroke starts at an inked column that follows an empty one. The dot and stem of an i
        // share columns and so count once.
        if (ink && !previous) starts.push_back(x);
        previous = ink;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 20);
    EXPECT_EQ(starts[2] - starts[1], 20);
}

TEST(DrawText, LinesBreaksTabsAndPrefixes) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(200, 100);
    WithFont f(c.Dc(), MakeFont(u"Liberation Sans", -12));
    const int line = Line(c.Dc());
    SIZE quillon{}, tunes{}, both{};
    GetTextExtentPoint32W(c.Dc(), u"Quillon", 7, &quillon);
    GetTextExtentPoint32W(c.Dc(), u"Tunes", 5, &tunes);
    GetTextExtentPoint32W(c.Dc(), u"Quillon Tunes", 13, &both);

    RECT r{0, 0, 200, 100};
    // The pair \r\n is one break, so the text has three lines and not four.
    EXPECT_EQ(DrawTextW(c.Dc(), u"Quillon\r\nTunes\nx", -1, &r, DT_CALCRECT), 3 * line);
    EXPECT_EQ(r.right, quillon.cx) << "the widest line";
    EXPECT_EQ(r.bottom, 3 * line);

    SIZE quillonSpace{};
    GetTextExtentPoint32W(c.Dc(), u"Quillon ", 8, &quillonSpace);
    // The next case needs the trailing space to fit in the 5 spare pixels; otherwise its expected
    // width would be wrong.
    ASSERT_LE(quillonSpace.cx, quillon.cx + 5);
    // Wide enough for "Quillon " but not for the second word, which moves to line two. The
    // rectangle is set anew before each measurement because DT_CALCRECT writes its result into it.
    r = {0, 0, quillon.cx + 5, 100};
    EXPECT_EQ(DrawTextW(c.Dc(), u"Quillon Tunes", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * line);
    EXPECT_EQ(r.right, quillonSpace.cx) << "the space that fits stays with its line";
    r = {0, 0, 3, 100};
    EXPECT_EQ(DrawTextW(c.Dc(), u"Quillon", -1, &r, DT_WORDBREAK | DT_CALCRECT), line) << "a word is never split";
    r = {0, 0, 200, 100};
    // DT_SINGLELINE wins over DT_WORDBREAK, so the text stays on one line.
    EXPECT_EQ(DrawTextW(c.Dc(), u"Quillon Tunes", -1, &r, DT_WORDBREAK | DT_SINGLELINE | DT_CALCRECT), line);
    EXPECT_EQ(r.right, both.cx);

    TEXTMETRICW tm{};
    GetTextMetricsW(c.Dc(), &tm);
    r = {0, 0, 200, 100};
    DrawTextW(c.Dc(), u"\tx", -1, &r, DT_EXPANDTABS | DT_SINGLELINE | DT_CALCRECT);
    SIZE x{};
    GetTextExtentPoint32W(c.Dc(), u"x", 1, &x);
    // The tab at the line's start advances to the first stop, eight average widths in, and the x
    // follows it.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + x.cx);

    SIZE amp{};
    GetTextExtentPoint32W(c.Dc(), u"A&B", 3, &amp);
    r = {0, 0, 200, 100};
    DrawTextW(c.Dc(), u"A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, amp.cx) << "&& stands for one &";
    r = {0, 0, 200, 100};
    SIZE aAmp{};
    GetTextExtentPoint32W(c.Dc(), u"A&", 2, &aAmp);
    DrawTextW(c.Dc(), u"A&", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, aAmp.cx) << "a last & marks nothing and shows";

    r = {0, 0, 200, 100};
    EXPECT_EQ(DrawTextW(c.Dc(), u"Quillon", 0, &r, DT_CALCRECT), line) << "none of a text is a line high";
    EXPECT_EQ(r.right, 200) << "and leaves the rectangle";
    EXPECT_EQ(r.bottom, 100);
    // Cleared so that the error checked below must come from the null text call.
    SetLastError(0);
    EXPECT_EQ(DrawTextW(c.Dc(), nullptr, -1, &r, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DrawTextW(c.Dc(), u"x", -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(HDC(std::uint32_t(0x7FFF0003)), u"x", -1, &r, 0), 0);
    EXPECT_EQ(Ink(c), 0) << "measuring drew nothing";
}

TEST(DrawText, TextOnAMonochromeBitmapIsBlackAndWhite) {
    gdi_test::NoLeaks noLeaks;
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory device context holds a one-bit bitmap, so a bitmap compatible with it is
    // monochrome. One made from the screen's context would have colours.
    HBITMAP mono = CreateCompatibleBitmap(dc, 80, 20);
    HGDIOBJ previous = SelectObject(dc, mono);
    PatBlt(dc, 0, 0, 80, 20, WHITENESS);
    RECT r{0, 0, 80, 20};
    DrawTextW(dc, u"Quillon", -1, &r, DT_SINGLELINE | DT_VCENTER);
    // The set must hold exactly two colours: a grey would add a third, and missing text would
    // leave only white.
    std::set<COLORREF> colours;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) colours.insert(GetPixel(dc, x, y));
    EXPECT_EQ(colours, (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
    // The bitmap is deselected before it is deleted, and the device context goes last.
    SelectObject(dc, previous);
    DeleteObject(mono);
    DeleteDC(dc);
}

TEST(DrawText, ThreadsDrawingAtOnceGetTheSamePixels) {
    // Each call has its own canvas and font, so threads share only what the text code itself
    // keeps, and a difference in pixels points there.
    auto draw = [](std::vector<DWORD>& out) {
        Canvas c(100, 20);
        WithFont f(c.Dc(), MakeFont(u"Liberation Sans", -13));
        SetBkMode(c.Dc(), TRANSPARENT);
        for (int i = 0; i < 50; ++i) {
            RECT r{0, 0, 100, 20};
            DrawTextW(c.Dc(), u"Quillon Tunes", -1, &r, DT_SINGLELINE | DT_VCENTER);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) out.push_back(c.Pixel(x, y));
    };
    std::vector<DWORD> alone;
    draw(alone);
    // Sized before the threads start, because each thread keeps a reference to its element and
    // growing the vector would move them.
    std::vector<std::vector<DWORD>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back(draw, std::ref(r));
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, alone);
}

TEST(DrawText, FarCoordinates) {
    gdi_test::NoLeaks noLeaks;
    Canvas c(20, 20);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    const int big = 2147483647, small = -2147483647 - 1;
    RECT huge{small, small, big, big};
    for (UINT format : {UINT(DT_SINGLELINE | DT_VCENTER | DT_CENTER), UINT(DT_SINGLELINE | DT_BOTTOM | DT_RIGHT),
                        UINT(DT_WORDBREAK), UINT(DT_SINGLELINE | DT_CALCRECT)}) {
        // A fresh copy for each format, since DT_CALCRECT changes the rectangle.
        RECT r = huge;
        DrawTextW(c.Dc(), u"Quillon &Tunes", -1, &r, format);
    }
    // Only 3 pixels remain before the largest coordinate, so left plus the text's width would
    // overflow. The right edge has to stop at 2147483647.
    RECT r{big - 3, big - 3, big, big};
    EXPECT_GT(DrawTextW(c.Dc(), u"Quillon", -1, &r, DT_CALCRECT), 0);
    EXPECT_EQ(r.right, big) << "held at the edge of the range";
    EXPECT_TRUE(TextOutW(c.Dc(), big - 1, big - 1, u"Quillon", 7));
    EXPECT_TRUE(TextOutW(c.Dc(), small, small, u"Quillon", 7));
}

TEST(FontFiles, AddedAndRemovedByUseCount) {
    const std::string path = QTP_TEXT_FONT;
    // Widened byte by byte, which suits an ASCII path only.
    const std::u16string file(path.begin(), path.end());
    EXPECT_EQ(AddFontResourceExW(file.c_str(), FR_PRIVATE, reinterpret_cast<PVOID>(1)), 0) << "reserved must be null";
    EXPECT_EQ(AddFontResourceExW(u"/nonexistent/face.ttf", FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(nullptr, FR_PRIVATE, nullptr), 0);
    // Also shows that the refused calls above left no use of the file behind.
    EXPECT_FALSE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr)) << "never added";
    EXPECT_EQ(AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr), 1);
    // A refused removal takes away no use: the two adds are still matched by the two successful
    // removals that follow, and only the third fails.
    EXPECT_FALSE(RemoveFontResourceExW(file.c_str(), 0, nullptr)) << "the flags must be the same";
    EXPECT_TRUE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr));
    EXPECT_TRUE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr));
    EXPECT_FALSE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr));
}
