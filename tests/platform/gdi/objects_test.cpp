// GDI objects: the recorded answers of vectors/gdi_pixels.json objects[] and
// alpha[], the rules of SelectObject and DeleteObject, and the live count.
#include "platform/gdi/gdi_fixture.h"

#include <functional>
#include <map>

using gdi_test::Canvas;
using nlohmann::json;

namespace {

// The recording is parsed on the first call and kept for the rest of the run, so callers may hold
// references into it, as AlphaBytesAsRecorded does. It is const, and operator[] on a const json
// needs the key to exist: it does not add a missing one.
const json& Pixels() {
    // Keep the = form: nlohmann::json built with braces from another json can turn into a
    // one-element array holding it.
    static const json recording = gdi_test::Recording("gdi_pixels.json");
    return recording;
}

// GetObjectW of a bitmap as the recording writes it. The record sizes are
// this platform's: BITMAP and DIBSECTION hold a pointer, so they are larger
// on a 64-bit Linux process than the device's 24 and 84 bytes.
json BitmapFields(HGDIOBJ bitmap) {
    // Both records start zeroed, so a call that fills nothing still gives definite field values to
    // compare.
    BITMAP bm{};
    DIBSECTION ds{};
    json out;
    out["GetObjectW_BITMAP_return"] = GetObjectW(bitmap, sizeof bm, &bm);
    out["bmType"] = bm.bmType;
    out["bmWidth"] = bm.bmWidth;
    out["bmHeight"] = bm.bmHeight;
    out["bmWidthBytes"] = bm.bmWidthBytes;
    out["bmPlanes"] = bm.bmPlanes;
    out["bmBitsPixel"] = bm.bmBitsPixel;
    // The address differs from run to run, so only whether there is one is compared.
    out["bmBits_non_null"] = bm.bmBits != nullptr;
    // The same bitmap is asked again with the larger record. Only a DIB section answers with the
    // full DIBSECTION size, and only then are the dsBmih keys added. A bitmap of the wrong kind
    // therefore differs from the recording in its set of keys as well as in its values.
    int dsReturn = GetObjectW(bitmap, sizeof ds, &ds);
    out["GetObjectW_DIBSECTION_return"] = dsReturn;
    if (dsReturn == static_cast<int>(sizeof(DIBSECTION))) {
        out["dsBmih_biHeight"] = ds.dsBmih.biHeight;
        out["dsBmih_biBitCount"] = ds.dsBmih.biBitCount;
    }
    return out;
}

// The recorded fields with the device's record sizes put in this
// platform's terms.
json Localized(json bitmap) {
    // Both sizes are mapped for either field, because a plain bitmap asked for a DIBSECTION can
    // still answer with the size of a BITMAP. Any other value, such as 0 for a failure, passes
    // through unchanged.
    auto local = [](int size) -> int {
        if (size == 24) return sizeof(BITMAP);
        if (size == 84) return sizeof(DIBSECTION);
        return size;
    };
    // The argument is a copy, so the shared recording keeps the device's sizes.
    bitmap["GetObjectW_BITMAP_return"] = local(bitmap["GetObjectW_BITMAP_return"]);
    bitmap["GetObjectW_DIBSECTION_return"] = local(bitmap["GetObjectW_DIBSECTION_return"]);
    return bitmap;
}

// Makes a 32-bit DIB section for the replays that need one as the selected or the queried bitmap.
// The caller owns the handle. The pixel pointer is dropped, since those replays look only at the
// bitmap's description.
HBITMAP TopDownDib(int width, int height) {
    BITMAPINFO info{};
    // The negated height asks for the top row first: TopDownDib(8, 8) passes biHeight -8. The
    // image size may stay 0 because BI_RGB data has no compressed length to state.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// One replay per recorded case: answers the fields the case records.
using Replay = std::function<json()>;

// The keys must equal the recorded "case" texts character for character, embedded comments
// included, since EveryRecordedObjectCase looks them up by that text. Each replay returns exactly
// the fields its case records and releases what it created, because all of them run inside one
// test with a single NoLeaks guard.
const std::map<std::string, Replay>& Replays() {
    static const std::map<std::string, Replay> replays = {
        {"GetDeviceCaps(screenDC, BITSPIXEL/PLANES/HORZRES/VERTRES/LOGPIXELSY)",
         [] {
             HDC screen = GetDC(nullptr);
             // The memory DC is made from the screen DC so that its colour depth can be recorded
             // beside the screen's.
             HDC memory = CreateCompatibleDC(screen);
             // The braces are filled while both DCs are still open; the clean-up has to stay after
             // this statement.
             json out = {{"BITSPIXEL", GetDeviceCaps(screen, BITSPIXEL)},
                         {"PLANES", GetDeviceCaps(screen, PLANES)},
                         {"HORZRES", GetDeviceCaps(screen, HORZRES)},
                         {"VERTRES", GetDeviceCaps(screen, VERTRES)},
                         {"LOGPIXELSY", GetDeviceCaps(screen, LOGPIXELSY)},
                         {"mem_dc_BITSPIXEL", GetDeviceCaps(memory, BITSPIXEL)}};
             DeleteDC(memory);
             ReleaseDC(nullptr, screen);
             return out;
         }},
        {"GetObjectW(CreateCompatibleBitmap(GetDC(NULL), 20, 10))",
         [] {
             HDC screen = GetDC(nullptr);
             HBITMAP b = CreateCompatibleBitmap(screen, 20, 10);
             json out = {{"bitmap", BitmapFields(b)}};
             DeleteObject(b);
             ReleaseDC(nullptr, screen);
             return out;
         }},
        {"GetObjectW(CreateCompatibleBitmap(CreateCompatibleDC(GetDC(NULL)) /*fresh memory DC*/, 20, 10))",
         [] {
             // Nothing is selected here, so the DC still holds its default monochrome bitmap, and
             // "compatible" is measured against that and not against the screen.
             HDC memory = CreateCompatibleDC(nullptr);
             HBITMAP b = CreateCompatibleBitmap(memory, 20, 10);
             json out = {{"bitmap", BitmapFields(b)}};
             DeleteObject(b);
             DeleteDC(memory);
             return out;
         }},
        {"GetCurrentObject(fresh memory DC, OBJ_BITMAP) -> default bitmap",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             // The default bitmap is only borrowed from the DC, so unlike the created bitmaps it
             // is not deleted.
             json out = {{"bitmap", BitmapFields(GetCurrentObject(memory, OBJ_BITMAP))}};
             DeleteDC(memory);
             return out;
         }},
        {"SelectObject(fresh memDC, compatible bitmap) return",
         [] {
             HDC screen = GetDC(nullptr);
             HDC memory = CreateCompatibleDC(screen);
             // Read before the selection below, which replaces it; afterwards the DC would answer
             // with the new bitmap.
             HGDIOBJ current = GetCurrentObject(memory, OBJ_BITMAP);
             HBITMAP b = CreateCompatibleBitmap(screen, 20, 10);
             HGDIOBJ previous = SelectObject(memory, b);
             json out = {{"returned_is_default_bitmap", previous == current},
                         {"GetObjectType_of_return", GetObjectType(previous)},
                         {"returned_bitmap", BitmapFields(previous)}};
             // The old bitmap goes back first, so that the deletion takes effect at once and does
             // not wait for the DC to let go.
             SelectObject(memory, previous);
             DeleteObject(b);
             DeleteDC(memory);
             ReleaseDC(nullptr, screen);
             return out;
         }},
        {"SelectObject(memDC, same bitmap again)",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
             HGDIOBJ previous = SelectObject(memory, b);
             // The second selection answers with b itself, so only the handle saved from the first
             // one can restore the DC.
             json out = {{"returned_same_bitmap", SelectObject(memory, b) == HGDIOBJ(b)}};
             SelectObject(memory, previous);
             DeleteObject(b);
             DeleteDC(memory);
             return out;
         }},
        {"GetObjectW(CreateCompatibleBitmap(memDC with a screen-compatible (DDB) bitmap selected, 20, 10))",
         [] {
             HDC screen = GetDC(nullptr);
             HDC memory = CreateCompatibleDC(screen);
             // The 8 x 8 bitmap gives the memory DC the screen's format. Its size differs from 20
             // x 10, so a result that copied the selected bitmap's size would show.
             HBITMAP ddb = CreateCompatibleBitmap(screen, 8, 8);
             HGDIOBJ previous = SelectObject(memory, ddb);
             HBITMAP b = CreateCompatibleBitmap(memory, 20, 10);
             json out = {{"bitmap", BitmapFields(b)}};
             DeleteObject(b);
             SelectObject(memory, previous);
             DeleteObject(ddb);
             DeleteDC(memory);
             ReleaseDC(nullptr, screen);
             return out;
         }},
        {"GetObjectW(CreateCompatibleBitmap(memDC with a 32-bpp top-down DIB section selected, 20, 10))",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HBITMAP dib = TopDownDib(8, 8);
             HGDIOBJ previous = SelectObject(memory, dib);
             // With a DIB section selected, Win32 makes the compatible bitmap a DIB section too,
             // which BitmapFields shows through the extra dsBmih keys.
             HBITMAP b = CreateCompatibleBitmap(memory, 20, 10);
             json out = {{"bitmap", BitmapFields(b)}};
             DeleteObject(b);
             SelectObject(memory, previous);
             DeleteObject(dib);
             DeleteDC(memory);
             return out;
         }},
        {"GetObjectW(the 32-bpp top-down 8x8 DIB section itself, created with biHeight=-8)",
         [] {
             HBITMAP dib = TopDownDib(8, 8);
             json out = {{"bitmap", BitmapFields(dib)}};
             DeleteObject(dib);
             return out;
         }},
        {"SelectObject(fresh memDC, new brush) returns",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
             HGDIOBJ previous = SelectObject(memory, brush);
             // A DC that has had no brush selected answers with its initial one, and stock handles
             // are stable, so comparing handles is enough.
             json out = {{"is_stock_WHITE_BRUSH", previous == GetStockObject(WHITE_BRUSH)}};
             SelectObject(memory, previous);
             DeleteObject(brush);
             DeleteDC(memory);
             return out;
         }},
        {"SelectObject(fresh memDC, new font) returns",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             LOGFONTW log{};
             log.lfHeight = -12;
             HFONT font = CreateFontIndirectW(&log);
             HGDIOBJ previous = SelectObject(memory, font);
             // Both stock fonts are compared, so the recording states which one a fresh DC starts
             // with and also which one it does not.
             json out = {{"is_stock_SYSTEM_FONT", previous == GetStockObject(SYSTEM_FONT)},
                         {"is_stock_DEFAULT_GUI_FONT", previous == GetStockObject(DEFAULT_GUI_FONT)}};
             SelectObject(memory, previous);
             DeleteObject(font);
             DeleteDC(memory);
             return out;
         }},
        {"SelectObject(memDC, NULL)",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             // Cleared first, so the error recorded below comes from this SelectObject and not
             // from an earlier call.
             SetLastError(0);
             HGDIOBJ previous = SelectObject(memory, nullptr);
             json out = {{"returned_null", previous == nullptr}, {"GetLastError", GetLastError()}};
             DeleteDC(memory);
             return out;
         }},
        {"SelectObject(memDC, CreateRectRgn(0,0,0,0))",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HRGN region = CreateRectRgn(0, 0, 0, 0);
             // For a region SelectObject answers with a code for the region's complexity and not
             // with a previous object, so the raw number is compared. There is also nothing to
             // select back before the region is deleted.
             json out = {{"return_value", SelectObject(memory, region).value}};
             DeleteObject(region);
             DeleteDC(memory);
             return out;
         }},
        {"DeleteObject(pen after deselecting)",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HPEN pen = CreatePen(PS_SOLID, 1, 0);
             HGDIOBJ previous = SelectObject(memory, pen);
             // Deselecting before the deletion is the point of this case; the next one leaves the
             // pen selected.
             SelectObject(memory, previous);
             json out = {{"return", DeleteObject(pen)}};
             DeleteDC(memory);
             return out;
         }},
        {"DeleteObject(pen while still selected into a DC)",
         [] {
             HDC memory = CreateCompatibleDC(nullptr);
             HPEN pen = CreatePen(PS_SOLID, 1, 0);
             SelectObject(memory, pen);
             // Elements of a braced list are evaluated from left to right, so the type is asked
             // after the deletion. Moving the two into function arguments would lose that order.
             json out = {{"return", DeleteObject(pen)}, {"GetObjectType_after", GetObjectType(pen)}};
             // The old pen was not kept, so deleting the DC is what finally releases the pen.
             DeleteDC(memory);
             return out;
         }},
    };
    return replays;
}

} // namespace

// Checks the match in both directions: a recorded case without a replay stops the test at the
// lookup, and a replay that no case uses makes the final count differ from the size of the map.
TEST(GdiObjects, EveryRecordedObjectCase) {
    gdi_test::NoLeaks noLeaks;
    int replayed = 0;
    for (const json& c : Pixels()["objects"]) {
        const std::string name = c["case"];
        SCOPED_TRACE(name);
        auto replay = Replays().find(name);
        ASSERT_NE(replay, Replays().end()) << "no replay for " << name;
        // Works on a copy, as the recording is const and shared. The name goes because replays
        // return only the answers.
        json expected = c;
        expected.erase("case");
        // Most cases lack one or both of these keys, and writing to a missing key would add it and
        // break the comparison.
        for (const char* key : {"bitmap", "returned_bitmap"})
            if (expected.contains(key)) expected[key] = Localized(expected[key]);
        if (expected.contains("HORZRES")) {
            // The screen is the device's, 176 x 220 unless CE_SCREEN_SIZE
            // says otherwise; the recording's desktop was 1024 x 768.
            expected["HORZRES"] = gdi_test::ExpectedScreen().cx;
            expected["VERTRES"] = gdi_test::ExpectedScreen().cy;
        }
        // The whole objects are compared, so a missing or surplus key fails just as a wrong value
        // does.
        EXPECT_EQ(replay->second(), expected) << name;
        ++replayed;
    }
    EXPECT_EQ(replayed, static_cast<int>(Replays().size()));
}

// The alpha byte of what each operation writes, on a canvas preset to
// 0xFFFFFFFF.
TEST(GdiObjects, AlphaBytesAsRecorded) {
    // Declared first and therefore destroyed last, after both canvases below have gone.
    gdi_test::NoLeaks noLeaks;
    // The entries are addressed by position: 1 is the fill, 2 the line, 3 an untouched pixel, 4
    // BitBlt and 5 TransparentBlt. Reordering the recording would pair operations with the wrong
    // answers.
    const json& alpha = Pixels()["alpha"];
    Canvas canvas(12, 12);
    canvas.FillPixels(0xFFFFFFFF);
    HDC dc = canvas.Dc();
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT square{0, 0, 4, 4};
    FillRect(dc, &square, blue);
    // FillRect takes the brush as an argument and never leaves it selected, so it can be deleted
    // straight away.
    DeleteObject(blue);
    EXPECT_EQ(canvas.At(1, 1), gdi_test::Hex(alpha[1]["pixel_1_1_raw"]));

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, red);
    // The line runs along y = 6, clear of the filled square in rows 0 to 3, so pixel (3, 6) shows
    // only what the pen wrote.
    POINT line[2] = {{0, 6}, {8, 6}};
    Polyline(dc, line, 2);
    SelectObject(dc, oldPen);
    DeleteObject(red);
    EXPECT_EQ(canvas.At(3, 6), gdi_test::Hex(alpha[2]["pixel_3_6_raw"]));
    // Nothing draws on this corner; it shows that the preset value itself is kept.
    EXPECT_EQ(canvas.At(11, 11), gdi_test::Hex(alpha[3]["pixel_11_11_raw"]));

    Canvas source(2, 2);
    // The four alpha bytes 0x80, 0x00, 0xFF and 0x12 all differ, so a copied alpha can be told
    // from one that was cleared or forced to a constant.
    source.At(0, 0) = 0x80112233, source.At(1, 0) = 0x00445566;
    source.At(0, 1) = 0xFF778899, source.At(1, 1) = 0x12AABBCC;
    BitBlt(dc, 8, 0, 2, 2, source.Dc(), 0, 0, SRCCOPY);
    // The recorded values run row by row: (8,0), (9,0), (8,1), (9,1).
    const json& copied = alpha[4]["dest_raw"];
    EXPECT_EQ(canvas.At(8, 0), gdi_test::Hex(copied[0]));
    EXPECT_EQ(canvas.At(9, 0), gdi_test::Hex(copied[1]));
    EXPECT_EQ(canvas.At(8, 1), gdi_test::Hex(copied[2]));
    EXPECT_EQ(canvas.At(9, 1), gdi_test::Hex(copied[3]));

    // The key colour matches source pixel (1, 0), 0x00445566, so exactly destination (9, 3) is
    // skipped. Rows 3 and 4 at x = 8 and 9 have not been drawn on yet, so the skipped pixel still
    // holds the preset.
    TransparentBlt(dc, 8, 3, 2, 2, source.Dc(), 0, 0, 2, 2, RGB(0x44, 0x55, 0x66));
    const json& transparent = alpha[5]["dest_raw"];
    EXPECT_EQ(canvas.At(8, 3), gdi_test::Hex(transparent[0]));
    // The recorded platform also clears the alpha byte of the pixel it
    // leaves alone; here it stays untouched, as the device's TransparentImage
    // leaves such pixels.
    EXPECT_EQ(gdi_test::Hex(transparent[1]), 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(9, 3), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(8, 4), gdi_test::Hex(transparent[2]));
    EXPECT_EQ(canvas.At(9, 4), gdi_test::Hex(transparent[3]));
}

TEST(GdiObjects, LiveCountReturnsAfterCreateSelectDeleteCycles) {
    // Baselines rather than zeros, so objects that are already alive do not matter.
    const DWORD objects = CeGdiObjectCount(), dcs = CeGdiDcCount();
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CeGdiDcCount(), dcs + 1);
    for (int i = 0; i < 50; ++i) {
        // The loop varies the attributes: pen widths run from 0 to 3 and font heights from -10 to
        // -14, so the cycles do not just repeat one identical object.
        HPEN pen = CreatePen(PS_SOLID, i % 4, RGB(i, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, i, 0));
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
        LOGFONTW log{};
        log.lfHeight = -10 - i % 5;
        HFONT font = CreateFontIndirectW(&log);
        // The four are the pen, brush, bitmap and font. The DC was created after the baseline was
        // taken, yet does not appear here: DCs are counted apart, by CeGdiDcCount.
        EXPECT_EQ(CeGdiObjectCount(), objects + 4);
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldFont = SelectObject(dc, font);
        RECT r{0, 0, 4, 4};
        // Text and a rectangle make the DC really use the selected objects, so anything drawing
        // kept alive would show in the count at the end of the cycle.
        DrawTextW(dc, u"Ab", -1, &r, DT_SINGLELINE);
        Rectangle(dc, 0, 0, 8, 8);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldBitmap);
        SelectObject(dc, oldFont);
        // All four are deselected by now, so each deletion must lower the count at once.
        for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bitmap), HGDIOBJ(font)}) EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(CeGdiObjectCount(), objects);
    }
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(CeGdiDcCount(), dcs);
    // A screen DC counts as live from GetDC until ReleaseDC, just as a memory DC does until
    // DeleteDC.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(CeGdiDcCount(), dcs + 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(CeGdiDcCount(), dcs);
    EXPECT_EQ(CeGdiObjectCount(), objects);
}

// An object deleted while selected lives until the DC lets it go, whether
// by selecting another object or by being deleted itself.
TEST(GdiObjects, DeletingASelectedObjectWaitsForItsRelease) {
    const DWORD objects = CeGdiObjectCount();
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4);
    // The replaced defaults are not saved: stock brushes take over later, and the bitmap stays
    // until its DC is deleted.
    SelectObject(first, brush);
    SelectObject(second, brush);
    SelectObject(first, bitmap);
    // Deletion reports success although both objects are still in use. The handles stay valid and
    // both still count as live, hence objects + 2 below.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    EXPECT_EQ(CeGdiObjectCount(), objects + 2);

    // The brush is held by two DCs, so the first release must not destroy it; only the second one
    // does.
    SelectObject(first, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH)) << "still selected into the second DC";
    SelectObject(second, GetStockObject(BLACK_BRUSH));
    // Cleared so that the invalid handle error must come from the GetObjectType call on the
    // destroyed brush.
    SetLastError(0);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeleteObject(brush)) << "a destroyed handle";

    // The bitmap is held by the first DC alone and was never replaced there, so this covers the
    // other way out, deleting the DC.
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    DeleteDC(first);
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "destroyed with the DC that held it";
    DeleteDC(second);
    EXPECT_EQ(CeGdiObjectCount(), objects);
}

TEST(GdiObjects, StockObjectsSurviveDeleteObject) {
    for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                      DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(index);
        HGDIOBJ stock = GetStockObject(index);
        // Stops here on a null handle, for which the comparisons below would prove nothing.
        ASSERT_TRUE(stock);
        DWORD type = GetObjectType(stock);
        // Deleting a stock object reports success but has no effect: the handle keeps its type,
        // and asking for the same index gives the same handle. This is why callers may delete a
        // brush or pen without knowing whether it is a stock one.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetObjectType(stock), type);
        EXPECT_EQ(GetStockObject(index), stock);
    }
    EXPECT_FALSE(GetStockObject(DEFAULT_PALETTE)) << "palettes are not kept here";
    // Indexes outside the stock range, below and above, give null.
    EXPECT_FALSE(GetStockObject(-1));
    EXPECT_FALSE(GetStockObject(99));
}

TEST(GdiObjects, SelectObjectRefusals) {
    gdi_test::NoLeaks noLeaks;
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4);
    HGDIOBJ previous = SelectObject(first, bitmap);
    EXPECT_FALSE(SelectObject(second, bitmap)) << "a bitmap already selected into another DC";

    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(SelectObject(screen, bitmap)) << "bitmaps go only into memory DCs";
    ReleaseDC(nullptr, screen);

    SetLastError(0);
    // An invented handle stands first as the object and then as the DC, with the other argument
    // valid each time, so each failure has one cause.
    EXPECT_FALSE(SelectObject(first, HGDIOBJ(std::uint32_t(0x7FFF1234))));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(SelectObject(HDC(std::uint32_t(0x7FFF1234)), GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    SelectObject(first, previous);
    EXPECT_TRUE(SelectObject(second, bitmap)) << "free again once deselected";
    // This handle came from the first DC, but it is the stock default bitmap, which is not tied to
    // one DC, so it can free the second as well.
    SelectObject(second, previous);
    DeleteObject(bitmap);
    DeleteDC(first);
    DeleteDC(second);
    EXPECT_FALSE(DeleteDC(first)) << "twice";
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(GdiObjects, GetObjectOfPensBrushesAndFonts) {
    gdi_test::NoLeaks noLeaks;
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    // The odd starting values make sure that the fields checked below were really written by
    // GetObjectW.
    LOGPEN lp{99, {99, 99}, 99};
    // A null buffer asks for the size needed.
    EXPECT_EQ(GetObjectW(pen, 0, nullptr), int(sizeof(LOGPEN)));
    // One byte too few gives 0 for a pen; fonts, further down, accept a short buffer.
    EXPECT_EQ(GetObjectW(pen, sizeof lp - 1, &lp), 0);
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), int(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_SOLID));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(pen);

    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), int(sizeof(LOGBRUSH)));
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
    DeleteObject(brush);

    LOGFONTW in{};
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    in.lfItalic = TRUE;
    // copy adds no terminator. The zeroed record supplies it, and the limit of LF_FACESIZE - 1
    // keeps the last element free for it.
    std::u16string(u"Some Face").copy(in.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&in);
    LOGFONTW out{};
    EXPECT_EQ(GetObjectW(font, sizeof out, &out), int(sizeof(LOGFONTW)));
    // Compares every byte, including the unused tail of the face name, which is zero because the
    // record was zeroed first.
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    LOGFONTW part{};
    // Eight bytes cover lfHeight but end before lfWeight, so the weight stays 0 even though the
    // font is bold.
    EXPECT_EQ(GetObjectW(font, 8, &part), 8) << "a short buffer takes what fits";
    EXPECT_EQ(part.lfHeight, -13);
    EXPECT_EQ(part.lfWeight, 0);
    DeleteObject(font);

    LOGFONTW system{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    // A positive height means the cell height, while the negative one of the GUI font below means
    // the character height.
    EXPECT_EQ(system.lfHeight, 16);
    EXPECT_EQ(system.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(system.lfFaceName), u"System");
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    EXPECT_EQ(gui.lfHeight, -11);
    EXPECT_EQ(std::u16string(gui.lfFaceName), u"MS Shell Dlg");
}

TEST(GdiObjects, UnsupportedKindsAreRefusedClearly) {
    gdi_test::NoLeaks noLeaks;
    SetLastError(0);
    EXPECT_FALSE(CreatePen(PS_DASH, 1, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    LOGBRUSH hatched{BS_HATCHED, 0, 0};
    EXPECT_FALSE(CreateBrushIndirect(&hatched));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    BITMAPINFO info{};
    // An uncompressed 24-bit picture with a positive height, that is, stored bottom-up.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A non-null start value, so the check below proves that a refused call resets the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_FALSE(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(bits, nullptr);
    EXPECT_FALSE(CreateBitmap(4, 4, 1, 8, nullptr));
    // A negative width is a bad argument, which is told apart from a size that is valid but too
    // large.
    EXPECT_FALSE(CreateBitmap(-1, 4, 1, 32, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // At four bytes a pixel this is 40,000,000,000 bytes. In 32 bits the product would wrap to
    // 1,345,294,336 and look possible, so the size has to be worked out in a wider type.
    EXPECT_FALSE(CreateBitmap(100000, 100000, 1, 32, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

// A zero-sized compatible bitmap is the stock 1 x 1 monochrome bitmap, as on
// Win32.
TEST(GdiObjects, ZeroSizedBitmapIsTheDefaultBitmap) {
    gdi_test::NoLeaks noLeaks;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ def = GetCurrentObject(dc, OBJ_BITMAP);
    // One zero dimension is enough. No new object is made, so there is nothing to free afterwards.
    EXPECT_EQ(HGDIOBJ(CreateCompatibleBitmap(dc, 0, 5)), def);
    EXPECT_EQ(HGDIOBJ(CreateBitmap(0, 0, 1, 1, nullptr)), def);
    // As with other stock objects, deletion succeeds and changes nothing.
    EXPECT_TRUE(DeleteObject(def));
    EXPECT_EQ(GetObjectType(def), DWORD(OBJ_BITMAP));
    DeleteDC(dc);
}
