// DrawTextW's lines and GetTextExtentExPointW's fit count, on one font file
// that the test adds for itself (AddFontResourceExW), so that both builds
// measure the same face.
#include <windows.h>

#include "support/canvas.h"
#include "support/on_wine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The font file's path as the build's file system names it (under Wine the
// Linux root is drive Z:).
std::vector<WCHAR> FontFile() {
    const std::string path = std::string(qtp::test::kOnWine ? "Z:" : "") + QTP_TEXT_FONT;
    std::vector<WCHAR> file;
    for (char c : path) file.push_back(static_cast<WCHAR>(qtp::test::kOnWine && c == '/' ? '\\' : c));
    file.push_back(0);
    return file;
}

class Layout : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_GE(AddFontResourceExW(FontFile().data(), FR_PRIVATE, nullptr), 1); }
    static void TearDownTestSuite() { RemoveFontResourceExW(FontFile().data(), FR_PRIVATE, nullptr); }

    void SetUp() override {
        LOGFONTW log{};
        log.lfHeight = -13;
        log.lfWeight = FW_NORMAL;
        const WCHAR face[] = TEXT("DejaVu Sans");
        std::copy(face, face + sizeof face / sizeof face[0], log.lfFaceName);
        font_ = CreateFontIndirectW(&log);
        previous_ = SelectObject(canvas_.Dc(), font_);
        TEXTMETRICW tm{};
        GetTextMetricsW(canvas_.Dc(), &tm);
        line_ = tm.tmHeight;
        WCHAR name[LF_FACESIZE] = {};
        GetTextFaceW(canvas_.Dc(), LF_FACESIZE, name);
        ASSERT_EQ(std::basic_string<WCHAR>(name), std::basic_string<WCHAR>(face)) << "the added face is used";
    }
    void TearDown() override {
        SelectObject(canvas_.Dc(), previous_);
        DeleteObject(font_);
    }

    int Draw(const WCHAR* text, int count, RECT& rect, UINT format) {
        return DrawTextW(canvas_.Dc(), text, count, &rect, format);
    }

    Canvas canvas_{100, 100};
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int line_ = 0;
};

TEST_F(Layout, ALineEndAtTheEndStartsNoLine) {
    struct Case {
        const WCHAR* text;
        int lines;
    };
    const Case cases[] = {
        {TEXT("x"), 1},      {TEXT("x\n"), 1},      {TEXT("x\r\n"), 1},  {TEXT("x\r"), 1},
        {TEXT("x\n\r"), 1},  {TEXT("\n"), 1},       {TEXT("\n\n"), 2},   {TEXT("x\n\n"), 2},
        {TEXT("x\n\ry"), 2}, {TEXT("x\n\r\ny"), 3}, {TEXT("x\r\ry"), 3}, {TEXT("x\n\ny"), 3},
    };
    for (const Case& c : cases) {
        for (UINT format : {UINT(0), UINT(DT_CALCRECT), UINT(DT_CALCRECT | DT_WORDBREAK)}) {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " format " << format);
            RECT r{0, 0, 100, 200};
            EXPECT_EQ(Draw(c.text, -1, r, format), c.lines * line_);
            if (format & DT_CALCRECT) {
                EXPECT_EQ(r.bottom, c.lines * line_);
            }
        }
    }
}

// Without DT_CALCRECT or DT_NOCLIP the lines end once the next one would
// start below the rectangle; the first is always drawn.
TEST_F(Layout, LinesStopBelowTheRectangle) {
    struct Case {
        int top, bottom;
        UINT format;
        int lines;
    };
    const int l = line_;
    const Case cases[] = {
        {0, 0, 0, 1},           {0, l - 1, 0, 1},      {0, l, 0, 2},           {0, 3 * l - 1, 0, 3},
        {0, 3 * l, 0, 4},       {10, 9, 0, 1},         {10, 10 + 2 * l, 0, 3}, {0, 0, DT_NOCLIP, 4},
        {0, 0, DT_CALCRECT, 4}, {0, l, DT_VCENTER, 2}, {0, l, DT_BOTTOM, 2},   {0, 1, DT_WORDBREAK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RECT r{0, c.top, 100, c.bottom};
        EXPECT_EQ(Draw(TEXT("a\nb\nc\nd"), -1, r, c.format), c.lines * l);
    }
}

// An empty text is a line high. Given by its count, it is laid out as an
// empty line (placed by a height of 0); to its terminator, it is one line
// at the top.
TEST_F(Layout, EmptyTextsAreALineHigh) {
    const int l = line_;
    struct Case {
        int count;
        UINT format;
        int answer;
        RECT after;
    };
    const Case cases[] = {
        {0, 0, l, {10, 20, 100, 201}},
        {0, DT_CALCRECT, l, {10, 20, 10, 20 + l}},
        {0, DT_SINGLELINE | DT_VCENTER, 90 + l, {10, 20, 100, 201}},
        {0, DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT, 181 + l, {10, 20, 10, 201 + l}},
        {-1, 0, l, {10, 20, 100, 201}},
        {-1, DT_SINGLELINE | DT_BOTTOM, l, {10, 20, 100, 201}},
        {-1, DT_CALCRECT, l, {10, 20, 10, 20}},
        {-1, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER, l, {10, 20, 10, 20 + l}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RECT r{10, 20, 100, 201};
        EXPECT_EQ(Draw(TEXT(""), c.count, r, c.format), c.answer);
        EXPECT_EQ(r.left, c.after.left);
        EXPECT_EQ(r.top, c.after.top);
        EXPECT_EQ(r.right, c.after.right);
        EXPECT_EQ(r.bottom, c.after.bottom);
    }
    // None of a text that is not empty: a line high, the rectangle left as
    // it was, whatever the format.
    for (UINT format : {UINT(0), UINT(DT_CALCRECT), UINT(DT_CALCRECT | DT_SINGLELINE | DT_VCENTER)}) {
        SCOPED_TRACE(format);
        RECT r{10, 20, 100, 201};
        EXPECT_EQ(Draw(TEXT("ab"), 0, r, format), l);
        EXPECT_EQ(r.right, 100);
        EXPECT_EQ(r.bottom, 201);
    }
}

// DT_WORDBREAK: a line ends at the last break that fits (after a space, a
// tab, a hyphen, "..." and a few other signs, or before a few; a space there
// counts in the line's width unless the line is centred or right-aligned),
// or at a space just past the fit, or after a word wider than the
// rectangle; one space after the cut is passed over; a line cut short ends
// there, so a line end just after it starts a line of its own.
// DT_END_ELLIPSIS shortens the end of the text only.
TEST_F(Layout, WordBreaksAndTheEndEllipsis) {
    auto width = [&](const WCHAR* text) {
        SIZE size{};
        GetTextExtentPoint32W(canvas_.Dc(), text, lstrlenW(text), &size);
        return int(size.cx);
    };
    const int quillonSpace = width(TEXT("Quillon ")), quillon = width(TEXT("Quillon")), ab = width(TEXT("ab"));
    const int dots = width(TEXT("..."));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas_.Dc(), &tm);
    const int tab = 8 * tm.tmAveCharWidth; // the first tab stop
    ASSERT_GT(tab, width(TEXT("ab")));
    struct Case {
        const WCHAR* text;
        int width;
        UINT format;
        int lines, right;
    };
    const Case cases[] = {
        {TEXT("Quillon Tunes"), quillonSpace, DT_WORDBREAK, 2, quillonSpace},
        {TEXT("Quillon Tunes"), quillon, DT_WORDBREAK, 2, quillon},
        {TEXT("Quillon Tunes"), 1, DT_WORDBREAK, 2, quillon},
        {TEXT("Quillon Tunes"), 1, DT_WORDBREAK | DT_SINGLELINE, 1, width(TEXT("Quillon Tunes"))},
        {TEXT("ab\r\n\nQuillon"), 1, DT_WORDBREAK, 4, quillon},
        {TEXT("ab\r\n\nQuillon"), 100, DT_WORDBREAK, 3, quillon},
        {TEXT("  ab"), 0, DT_WORDBREAK, 3, ab},
        {TEXT("Quillon Tunes\nab"), 20, DT_END_ELLIPSIS, 2, width(TEXT("Quillon Tunes"))},
        {TEXT("ab\nQuillon Tunes"), 20, DT_END_ELLIPSIS, 2, std::max(ab, dots)},
        // The end of the text is a cut word before the line end that follows it.
        {TEXT("QuillonTunes\n"), 40, DT_WORDBREAK | DT_END_ELLIPSIS, 2, width(TEXT("Quil..."))},
        {TEXT("Quillon Tunes\n\n"), 40, DT_END_ELLIPSIS, 2, width(TEXT("Quillon Tunes"))},
        {TEXT("ab-cd ef-gh"), width(TEXT("ab-cd ef-")), DT_WORDBREAK, 2, width(TEXT("ab-cd ef-"))},
        {TEXT("-abcdef"), width(TEXT("-a")), DT_WORDBREAK, 2, width(TEXT("abcdef"))},
        {TEXT("ab/cd"), width(TEXT("ab/c")), DT_WORDBREAK, 2, width(TEXT("ab/"))},   // after "/|!?}"
        {TEXT("ab+cd"), width(TEXT("ab+c")), DT_WORDBREAK, 2, width(TEXT("+cd"))},   // before "%\\$+"
        {TEXT("ab.cd"), width(TEXT("ab.c")), DT_WORDBREAK, 1, width(TEXT("ab.cd"))}, // not at "."

        {TEXT("ab\u2026cdef"), width(TEXT("ab\u2026c")), DT_WORDBREAK, 2,
         std::max(width(TEXT("ab\u2026")), width(TEXT("cdef")))},
        {TEXT("ab cd ef"), width(TEXT("ab ")), DT_WORDBREAK | DT_CENTER, 3, ab},
        {TEXT("ab cd ef"), width(TEXT("ab ")), DT_WORDBREAK | DT_RIGHT, 3, ab},
        {TEXT("ab cd ef"), width(TEXT("ab ")), DT_WORDBREAK, 3, width(TEXT("ab "))},
        // Without DT_EXPANDTABS a tab is a character after which a line may end.
        {TEXT("ab\tcdef"), width(TEXT("ab\tc")), DT_WORDBREAK, 2, std::max(width(TEXT("ab\t")), width(TEXT("cdef")))},
        // With DT_EXPANDTABS each stretch between tabs is judged by the width
        // left at its start, none left being no limit; a word ends at a tab,
        // which then starts the next line.
        {TEXT("a\tb"), width(TEXT("a")) - 1, DT_WORDBREAK | DT_EXPANDTABS, 2, tab + width(TEXT("b"))},
        {TEXT("a\tb"), width(TEXT("a")) + 1, DT_WORDBREAK | DT_EXPANDTABS, 1, tab + width(TEXT("b"))},
        {TEXT("ab\tcd ef"), tab + 4, DT_WORDBREAK | DT_EXPANDTABS, 2, tab + width(TEXT("cd"))},
        {TEXT("ab\tcd"), 10, DT_END_ELLIPSIS | DT_EXPANDTABS, 1, tab + width(TEXT("cd"))}, // not shortened
        {TEXT("a&&b&"), 100, 0, 1, width(TEXT("a&b&"))},   // a last & marks nothing and shows
        {TEXT("a&&b&\nx"), 100, 0, 2, width(TEXT("a&b"))}, // but not at the end of a line
        // A rectangle of negative width sets no limit.
        {TEXT("ab cd"), -1, DT_WORDBREAK | DT_END_ELLIPSIS, 1, width(TEXT("ab cd"))},
        {TEXT("Quillon"), -1, DT_END_ELLIPSIS, 1, quillon},
        {TEXT("Quillon"), 0, DT_END_ELLIPSIS, 1, dots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RECT r{0, 0, c.width, 200};
        EXPECT_EQ(Draw(c.text, -1, r, c.format | DT_CALCRECT), c.lines * line_);
        EXPECT_EQ(r.right, c.right);
    }
}

// With DT_VCENTER or DT_BOTTOM the answer is the distance from the top to
// the bottom of the text, which may be negative; a distance of 0 answers 1,
// never the failure's 0.
TEST_F(Layout, SingleLinesPlacedByTheirHeight) {
    const int l = line_;
    struct Case {
        UINT format;
        int height, answer;
    };
    const Case cases[] = {
        {DT_BOTTOM, 0, 1},
        {DT_BOTTOM, -5, -5},
        {DT_BOTTOM, 1, 1},
        {DT_BOTTOM, l + 1, l + 1},
        {DT_VCENTER, 10, 5 - l / 2 + l},
        {DT_VCENTER | DT_CALCRECT, 24, 12 - l / 2 + l},
        {DT_BOTTOM | DT_CALCRECT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RECT r{0, 10, 100, 10 + c.height};
        EXPECT_EQ(Draw(TEXT("ab"), -1, r, c.format | DT_SINGLELINE), c.answer);
    }
    // An empty line is not shortened to "...".
    RECT r{0, 0, -20, 38};
    EXPECT_EQ(Draw(TEXT(""), 0, r, DT_CALCRECT | DT_RIGHT | DT_END_ELLIPSIS), l);
    EXPECT_EQ(r.right, 0);
}

TEST_F(Layout, FitCountAndPartialExtents) {
    const WCHAR* text = TEXT("abc");
    SIZE a{}, ab{}, abc{};
    GetTextExtentPoint32W(canvas_.Dc(), text, 1, &a);
    GetTextExtentPoint32W(canvas_.Dc(), text, 2, &ab);
    GetTextExtentPoint32W(canvas_.Dc(), text, 3, &abc);
    struct Case {
        int max, fit;
    };
    const Case cases[] = {{-1, 3},        {-100, 3},       {0, 0},           {int(a.cx) - 1, 0},
                          {int(a.cx), 1}, {int(ab.cx), 2}, {int(abc.cx), 3}, {1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        INT fit = -7, extents[3] = {-7, -7, -7};
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(canvas_.Dc(), text, 3, c.max, &fit, extents, &size));
        EXPECT_EQ(fit, c.fit);
        EXPECT_EQ(size.cx, abc.cx);
        EXPECT_EQ(size.cy, line_);
        const LONG expected[3] = {a.cx, ab.cx, abc.cx};
        for (int i = 0; i < c.fit; ++i) EXPECT_EQ(extents[i], expected[i]) << i;
    }
    SIZE empty{-7, -7};
    ASSERT_TRUE(GetTextExtentExPointW(canvas_.Dc(), text, 0, 10, nullptr, nullptr, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 0) << "an empty text has no height";
    // A negative count fails and leaves the last error alone.
    SetLastError(1234);
    EXPECT_FALSE(GetTextExtentExPointW(canvas_.Dc(), text, -1, 10, nullptr, nullptr, &empty));
    EXPECT_EQ(GetLastError(), 1234u);
}

} // namespace
