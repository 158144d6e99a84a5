// One PaintRow of a selected row with a glyph on the 176 x 220 screen, next
// to the bare work that it cannot avoid: making a screen-sized surface
// compatible with the host's device context and the two screen-sized copies,
// into it and back.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>

#include "plugin/player_row_plugin.h"
#include "resources/resource.h"
#include "support/canvas.h"

namespace {

// The host's picture is a white screen-sized canvas.
constexpr COLORREF kWhite = RGB(255, 255, 255);

void BareBufferWork(benchmark::State& state) {
    const SIZE screen = ScreenSize();
    Canvas host(screen.cx, screen.cy, kWhite);
    for (auto _ : state) {
        HDC memory = CreateCompatibleDC(host.Dc());
        const int width = GetDeviceCaps(host.Dc(), HORZRES), height = GetDeviceCaps(host.Dc(), VERTRES);
        HBITMAP bitmap = CreateCompatibleBitmap(host.Dc(), width, height);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, host.Dc(), 0, 0, SRCCOPY);
        BitBlt(host.Dc(), 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    state.SetLabel(std::to_string(host.Width()) + "x" + std::to_string(host.Height()));
}
BENCHMARK(BareBufferWork);

void PaintSelectedRowWithGlyph(benchmark::State& state) {
    const SIZE screen = ScreenSize();
    Canvas host(screen.cx, screen.cy, kWhite);
    PlayerRowPlugin* row = new PlayerRowPlugin;
    RowSettings& settings = row->Settings;
    settings.NormalTextColor = RGB(0x20, 0x20, 0x28);
    settings.SelectedTextColor = RGB(0xFF, 0xFF, 0xFF);
    settings.HighlightColor = RGB(0x1C, 0x5F, 0xB8);
    settings.BorderColor = RGB(0xA8, 0xB0, 0xBC);
    settings.PaddingLeft = 4;
    settings.LogFont.lfHeight = -12;
    settings.LogFont.lfWeight = FW_BOLD;
    const WCHAR face[] = TEXT("DejaVu Sans");
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) settings.LogFont.lfFaceName[i] = face[i];
    settings.Font = CreateFontIndirectW(&settings.LogFont);
    settings.IconBitmap = LoadBitmapW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDB_ROW_ICON));
    row->Indicator = IndicatorPlayPause;
    const RECT rect = {0, 40, host.Width(), 60};
    for (auto _ : state) {
        row->PaintRow(TRUE, host.Dc(), &rect);
    }
    if (settings.Font == NULL || settings.IconBitmap == NULL) state.SkipWithError("no font or no icon");
    row->Release();
}
BENCHMARK(PaintSelectedRowWithGlyph);

}  // namespace
