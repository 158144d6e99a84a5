// Costs of the GDI work of one row paint: the off-screen buffer (a
// screen-sized compatible bitmap and two screen-sized copies), the label's
// text, and the small pieces around them.
#include <windows.h>

#include <benchmark/benchmark.h>

namespace {

// The screen's DC and its size, for one benchmark.
struct Screen {
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    ~Screen() { ReleaseDC(nullptr, screen); }
};

// A screen-sized compatible bitmap selected into a memory DC on the screen,
// for the benchmarks that draw into one.
struct ScreenBuffer : Screen {
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    ~ScreenBuffer() {
        SelectObject(memory, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
};

HFONT LabelFont() {
    LOGFONTW log{};
    log.lfHeight = -12;
    log.lfWeight = FW_NORMAL;
    std::u16string(u"Tahoma").copy(log.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&log);
}

} // namespace

// What OffscreenBuffer does around a paint: a memory DC, a screen-sized
// compatible bitmap, the screen copied in and copied back out.
void BM_OffscreenBuffer(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        HDC memory = CreateCompatibleDC(s.screen);
        HBITMAP bitmap = CreateCompatibleBitmap(s.screen, s.width, s.height);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, s.width, s.height, s.screen, 0, 0, SRCCOPY);
        BitBlt(s.screen, 0, 0, s.width, s.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OffscreenBuffer);

void BM_ScreenSizedBitBlt(benchmark::State& state) {
    ScreenBuffer s;
    for (auto _ : state) BitBlt(s.memory, 0, 0, s.width, s.height, s.screen, 0, 0, SRCCOPY);
    state.SetBytesProcessed(state.iterations() * s.width * s.height * 4);
}
BENCHMARK(BM_ScreenSizedBitBlt);

// The label as PaintRow draws it: DT_SINGLELINE | DT_VCENTER in a row 20
// pixels high, transparent, the font already realized.
void BM_DrawTextLabel(benchmark::State& state) {
    ScreenBuffer s;
    HDC memory = s.memory;
    HFONT font = LabelFont();
    HGDIOBJ previousFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    for (auto _ : state) {
        RECT r{24, 0, 176, 20};
        benchmark::DoNotOptimize(DrawTextW(memory, u"Quillon Tunes", -1, &r, DT_SINGLELINE | DT_VCENTER));
    }
    SelectObject(memory, previousFont);
    DeleteObject(font);
}
BENCHMARK(BM_DrawTextLabel);

// The label's width, as PaintRow measures it for the glyph's place.
void BM_LabelExtent(benchmark::State& state) {
    HDC memory = CreateCompatibleDC(nullptr);
    HFONT font = LabelFont();
    HGDIOBJ previous = SelectObject(memory, font);
    for (auto _ : state) {
        SIZE size;
        benchmark::DoNotOptimize(GetTextExtentExPointW(memory, u"Quillon Tunes", 13, 0, nullptr, nullptr, &size));
    }
    SelectObject(memory, previous);
    DeleteObject(font);
    DeleteDC(memory);
}
BENCHMARK(BM_LabelExtent);

// A new font object, selected and measured once: the first use realizes it
// (the font mapper's answer and the face are cached after the first time).
void BM_FontCreateAndFirstUse(benchmark::State& state) {
    HDC memory = CreateCompatibleDC(nullptr);
    for (auto _ : state) {
        HFONT font = LabelFont();
        HGDIOBJ previous = SelectObject(memory, font);
        SIZE size;
        GetTextExtentPoint32W(memory, u"Q", 1, &size);
        SelectObject(memory, previous);
        DeleteObject(font);
    }
    DeleteDC(memory);
}
BENCHMARK(BM_FontCreateAndFirstUse);

// The indicator glyph's pieces: a pen and a brush made, three polygons, both
// deleted.
void BM_GlyphPolygons(benchmark::State& state) {
    ScreenBuffer s;
    HDC memory = s.memory;
    const POINT triangle[3] = {{100, 5}, {100, 15}, {109, 10}};
    const POINT bar1[4] = {{113, 5}, {113, 15}, {115, 15}, {115, 5}};
    const POINT bar2[4] = {{117, 5}, {117, 15}, {119, 15}, {119, 5}};
    for (auto _ : state) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(memory, pen), oldBrush = SelectObject(memory, brush);
        Polygon(memory, triangle, 3);
        Polygon(memory, bar1, 4);
        Polygon(memory, bar2, 4);
        SelectObject(memory, oldPen);
        SelectObject(memory, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}
BENCHMARK(BM_GlyphPolygons);
