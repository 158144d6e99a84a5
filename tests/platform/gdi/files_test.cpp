// Bitmaps from outside: LoadBitmapW on compiled resources (the recorded
// answers of vectors/resources.json bitmaps[]), packed DIBs that are damaged,
// and PNG files written and read back.
#include "platform/gdi/gdi_fixture.h"

#include "gdi/dib.h"
#include "resources/resource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using gdi_test::Canvas;
using nlohmann::json;

namespace {

// Parsed on first use and kept for the life of the process, so the references the tests take into
// it while looping stay valid.
const json& Resources() {
    static const json recording = gdi_test::Recording("resources.json");
    return recording;
}

// Widens byte by byte without decoding, so the text has to be ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// GetObjectW and GetPixel of a bitmap, as the recording writes them.
json Describe(HBITMAP bitmap) {
    BITMAP bm{};
    DIBSECTION ds{};
    // The order of entries matters: a braced list is evaluated from left to right, so this
    // GetObjectW fills bm before the entries below read it. The keys must match the recording's
    // spelling, because one test compares the whole object.
    json out = {{"GetObjectW_BITMAP_return", GetObjectW(bitmap, sizeof bm, &bm)},
                {"bmType", bm.bmType},
                {"bmWidth", bm.bmWidth},
                {"bmHeight", bm.bmHeight},
                {"bmWidthBytes", bm.bmWidthBytes},
                {"bmPlanes", bm.bmPlanes},
                {"bmBitsPixel", bm.bmBitsPixel},
                {"bmBits_non_null", bm.bmBits != nullptr},
                {"GetObjectW_DIBSECTION_return", GetObjectW(bitmap, sizeof ds, &ds)}};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    out["select_into_CreateCompatibleDC(NULL)_ok"] = previous != nullptr;
    // A COLORREF keeps red in its lowest byte, so the channels are taken apart and written red
    // first: RGB(255, 0, 0) becomes "0xFF0000", the form the recording uses.
    auto hex = [](COLORREF c) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        return std::string(text);
    };
    out["GetPixel_0_0_rgb"] = hex(GetPixel(dc, 0, 0));
    out["GetPixel_15_15_rgb"] = hex(GetPixel(dc, 15, 15));
    out["GetPixel_1_0_rgb"] = hex(GetPixel(dc, 1, 0));
    // The bitmap has to leave the DC before the caller deletes it, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return out;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("gdi_files_test_") + name)).string();
}

} // namespace

// LoadBitmapW of the recorded 8-bit bitmap: a 32-bit device bitmap, palette
// applied. The recording's other cases are LoadImageW (not part of this
// platform) and named bitmaps (the resource compiler numbers bitmaps only).
TEST(LoadBitmap, RecordedEightBitBitmapBecomesADeviceBitmap) {
    gdi_test::NoLeaks noLeaks;
    const HINSTANCE program = GetModuleHandleW(nullptr);
    int replayed = 0;
    for (const json& c : Resources()["bitmaps"]) {
        const std::string call = c["call"];
        // rfind with position 0 tests only the start of the text, so this skips every call that
        // does not begin this way.
        if (call.rfind("LoadBitmapW(hInstance, MAKEINTRESOURCE(", 0) != 0) continue;
        SCOPED_TRACE(call);
        SetLastError(0);
        HBITMAP bitmap = LoadBitmapW(program, MAKEINTRESOURCEW(200));
        EXPECT_EQ(bool(bitmap), c["handle_non_null"].get<bool>());
        EXPECT_EQ(GetLastError(), c["GetLastError"].get<DWORD>());
        // A copy, so the two sizes can be replaced without touching the shared recording. BITMAP
        // holds a pointer and so grows on a 64-bit build. A device bitmap fills only the BITMAP
        // part even when asked for a DIBSECTION, hence the same size twice.
        json expected = c["bitmap"];
        expected["GetObjectW_BITMAP_return"] = sizeof(BITMAP); // 24 on the 32-bit device
        expected["GetObjectW_DIBSECTION_return"] = sizeof(BITMAP);
        EXPECT_EQ(Describe(bitmap), expected);
        DeleteObject(bitmap);
        ++replayed;
    }
    // Guards against a loop that skipped every case and so checked nothing.
    EXPECT_EQ(replayed, 1);
}

// The 24-bit picture through LoadBitmapW: the device bitmap holds the
// pixels that the recorded DIB section of it showed.
TEST(LoadBitmap, TwentyFourBitBitmapHasTheRecordedPixels) {
    gdi_test::NoLeaks noLeaks;
    for (const json& c : Resources()["bitmaps"]) {
        if (c["call"].get<std::string>().find("..201..") == std::string::npos) continue;
        HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(201));
        ASSERT_TRUE(bitmap);
        json mine = Describe(bitmap);
        // Only pixels and dimensions are compared, because the recorded object was a DIB section
        // and its remaining fields describe that kind of bitmap.
        for (const char* key : {"GetPixel_0_0_rgb", "GetPixel_15_15_rgb", "GetPixel_1_0_rgb", "bmWidth", "bmHeight"})
            EXPECT_EQ(mine[key], c["bitmap"][key]) << key;
        EXPECT_EQ(mine["bmBitsPixel"], 32);
        DeleteObject(bitmap);
    }
}

TEST(LoadBitmap, MissingBitmapsAndModules) {
    gdi_test::NoLeaks noLeaks;
    SetLastError(0);
    EXPECT_FALSE(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(999)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(0);
    EXPECT_FALSE(LoadBitmapW(GetModuleHandleW(nullptr), u"LOGO"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(0);
    EXPECT_FALSE(LoadBitmapW(HINSTANCE(std::uint32_t(0x7FFF0000)), MAKEINTRESOURCEW(200)));
    // For a module handle that names nothing, only some error is required, not a particular code.
    EXPECT_NE(GetLastError(), 0u);
}

// The module's icon, through the module loaded as the host loads it.
TEST(LoadBitmap, TheModulesIcon) {
    gdi_test::NoLeaks noLeaks;
    const char* bin = std::getenv("QTP_BIN_DIR");
    // Must come before the path is built, as a std::string cannot be made from a null pointer.
    ASSERT_NE(bin, nullptr);
    HMODULE module = LoadLibraryW(Wide(std::string(bin) + "/QTP_HomePlugin.dll").c_str());
    ASSERT_TRUE(module);
    HBITMAP icon = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_ROW_ICON));
    ASSERT_TRUE(icon);
    json d = Describe(icon);
    EXPECT_EQ(d["bmWidth"], 16);
    EXPECT_EQ(d["bmHeight"], 16);
    EXPECT_EQ(d["bmBitsPixel"], 32);
    EXPECT_EQ(d["GetPixel_0_0_rgb"], "0xFF00FF") << "the transparent corner";
    DeleteObject(icon);
    FreeLibrary(module);
}

// A packed DIB is outside input: every damaged form is refused, none read
// past its end.
TEST(Dib, DamagedAndUnsupportedFormsAreRefused) {
    std::ifstream in(std::string(std::getenv("QTP_SOURCE_DIR")) + "/tests/platform/gdi/probe8.bmp", std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 14u);
    // Drops the 14-byte BITMAPFILEHEADER; a packed DIB begins with the BITMAPINFOHEADER.
    const std::vector<std::uint8_t> dib(file.begin() + 14, file.end());
    // Held to the end of the test, so each direct DecodeDib call below runs under it.
    auto lock = ce::gdi::Guard();
    // The undamaged data must decode first, otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(ce::gdi::DecodeDib(dib.data(), dib.size()));

    // Answers a copy of the good DIB with one header field overwritten, lowest byte first:
    // patched(14, 7, 2) writes 07 00 over biBitCount. The other offsets used are biSize 0, biWidth
    // 4, biHeight 8, biCompression 16 and biClrUsed 32.
    auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::vector<std::uint8_t> d = dib;
        for (int i = 0; i < bytes; ++i) d[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return d;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        DWORD error;
    };
    // Each row breaks one thing. 39 bytes is one short of the 40-byte header. 257 colours exceed
    // what 8 bits can index, while 256 are allowed but need a table of 1024 bytes, more than the
    // data has. Run-length coding is a valid form that is not decoded, so it gets its own error.
    const Case cases[] = {
        {"truncated rows", std::vector<std::uint8_t>(dib.begin(), dib.end() - 1), ERROR_INVALID_DATA},
        {"header only", std::vector<std::uint8_t>(dib.begin(), dib.begin() + 40), ERROR_INVALID_DATA},
        {"shorter than a header", std::vector<std::uint8_t>(dib.begin(), dib.begin() + 39), ERROR_INVALID_DATA},
        {"header size past the end", patched(0, 100000, 4), ERROR_INVALID_DATA},
        {"zero width", patched(4, 0, 4), ERROR_INVALID_DATA},
        {"huge height", patched(8, 0x7FFFFFFF, 4), ERROR_INVALID_DATA},
        {"zero height", patched(8, 0, 4), ERROR_INVALID_DATA},
        {"7 bits a pixel", patched(14, 7, 2), ERROR_INVALID_DATA},
        {"run-length coded", patched(16, BI_RLE8, 4), ERROR_NOT_SUPPORTED},
        {"more colours than 8 bits hold", patched(32, 257, 4), ERROR_INVALID_DATA},
        {"colour table past the end", patched(32, 256, 4), ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_FALSE(ce::gdi::DecodeDib(c.data.data(), c.data.size()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(ce::gdi::DecodeDib(nullptr, 100));
}

TEST(Png, ABitmapWrittenAndReadBackKeepsItsPixels) {
    gdi_test::NoLeaks noLeaks;
    // Declared after noLeaks and therefore destroyed before it, so the canvas's own objects are
    // gone when the counts are compared.
    Canvas canvas(7, 5);
    // Red follows x and green follows y, so no two pixels are alike and a swapped row or column
    // shows. The channels peak at 222, 204 and 63 and never spill into each other; pixel (3, 4) is
    // 0x6FCC3F.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) canvas.At(x, y) = static_cast<DWORD>((x * 37) << 16 | (y * 51) << 8 | (x ^ y) * 9);
    const std::string path = TempPath("roundtrip.png");
    ASSERT_TRUE(CeWriteBitmapPng(canvas.Bitmap(), path.c_str()));
    HBITMAP read = CeReadPng(path.c_str());
    ASSERT_TRUE(read);
    CePixels pixels{};
    ASSERT_TRUE(CeGetBitmapPixels(read, &pixels));
    // The sizes are asserted, not just expected, because the loop below indexes the pixels by
    // them.
    ASSERT_EQ(pixels.width, 7);
    ASSERT_EQ(pixels.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(pixels.At(x, y), canvas.At(x, y)) << x << "," << y;
    DIBSECTION ds{};
    // The full DIBSECTION size is answered only for a DIB section; a device bitmap would answer
    // sizeof(BITMAP).
    EXPECT_EQ(GetObjectW(read, sizeof ds, &ds), int(sizeof ds)) << "a DIB section";
    DeleteObject(read);
    std::remove(path.c_str());
}

TEST(Png, BottomUpSectionsAndTheScreenAreWrittenTopRowFirst) {
    gdi_test::NoLeaks noLeaks;
    BITMAPINFO info{};
    // A positive height of 2 makes the section bottom-up. At 32 bits a pixel the rows need no
    // padding, so bits is a plain array of four DWORDs.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bottomUp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bottomUp && bits);
    static_cast<DWORD*>(bits)[0] = 0x0000FF; // first in memory: the bottom row
    CePixels pixels{};
    ASSERT_TRUE(CeGetBitmapPixels(bottomUp, &pixels));
    // The stride counts pixels, not bytes, and is negative because the top row lies last in
    // memory: going down one row steps back two DWORDs.
    EXPECT_EQ(pixels.stride, -2);
    EXPECT_EQ(pixels.At(0, 1), 0x0000FFu);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bottomUp);
    // The same blue in two layouts: the pixel's DWORD has blue in the low byte, a COLORREF has it
    // in the high one.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    SelectObject(dc, previous);
    DeleteDC(dc);

    const std::string path = TempPath("bottomup.png");
    ASSERT_TRUE(CeWriteBitmapPng(bottomUp, path.c_str()));
    HBITMAP read = CeReadPng(path.c_str());
    CePixels back{};
    ASSERT_TRUE(CeGetBitmapPixels(read, &back));
    EXPECT_EQ(back.At(0, 1), 0x0000FFu);
    // The pixel above was never set; rows written in memory order would put the blue here.
    EXPECT_EQ(back.At(0, 0), 0u);
    DeleteObject(read);
    DeleteObject(bottomUp);

    HDC screen = GetDC(nullptr);
    // Taken from the device, so the test holds for whatever screen size the process runs with.
    RECT all{0, 0, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(screen, &all, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(CeWriteScreenPng(path.c_str()));
    read = CeReadPng(path.c_str());
    ASSERT_TRUE(CeGetBitmapPixels(read, &back));
    EXPECT_EQ(back.width, all.right);
    EXPECT_EQ(back.height, all.bottom);
    // 10, 20, 30 are 0x0A, 0x14, 0x1E. FillRect leaves out the right and bottom edges, so this is
    // the last pixel it paints, and finding it shows that the file reaches the far corner.
    EXPECT_EQ(back.At(all.right - 1, all.bottom - 1), 0x0A141Eu);
    DeleteObject(read);
    std::remove(path.c_str());
}

TEST(Png, BadFilesGiveClearErrors) {
    gdi_test::NoLeaks noLeaks;
    SetLastError(0);
    EXPECT_FALSE(CeReadPng(TempPath("missing.png").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    const std::string junk = TempPath("junk.png");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(junk) << "not a picture";
    SetLastError(0);
    EXPECT_FALSE(CeReadPng(junk.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));

    // A real PNG cut short.
    Canvas canvas(32, 32);
    const std::string whole = TempPath("whole.png");
    ASSERT_TRUE(CeWriteBitmapPng(canvas.Bitmap(), whole.c_str()));
    // Half the file still starts with a valid PNG signature, so the loss has to be noticed later,
    // while the contents are read.
    std::filesystem::resize_file(whole, std::filesystem::file_size(whole) / 2);
    SetLastError(0);
    EXPECT_FALSE(CeReadPng(whole.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));

    SetLastError(0);
    EXPECT_FALSE(CeWriteBitmapPng(canvas.Bitmap(), "/nonexistent-directory/x.png"));
    // A directory that does not exist is reported with the same code as a missing file.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CeWriteBitmapPng(HBITMAP(std::uint32_t(0x7FFF0001)), whole.c_str()));
    // No reset is needed before this call: the last error was just seen to be
    // ERROR_FILE_NOT_FOUND, so a different code can only be new.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    std::remove(junk.c_str());
    std::remove(whole.c_str());
}
