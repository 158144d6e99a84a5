// One PaintRow of a selected row with a glyph on the 176 x 220 screen, next
// to the bare work that it cannot avoid.
//
// PaintFloor is the least any paint through a screen-sized off-screen buffer
// costs: one allocation of a screen-sized surface and two memcpy of it, into
// the buffer and back. The paint benchmarks also run that floor after every
// paint and report paint / floor as the counter `x_floor`, so that the ratio
// comes from one run under one machine load.
//
// row_paint_mmap_bench is the same program with the C library's allocator
// told, before the benchmarks start, to serve every block of 64 KiB or more
// from a fresh mapping and to give the heap's free top back at once, as it
// does for large blocks before its threshold has adapted: no screen-sized
// block then ever comes from the heap. Its benchmarks end in _MmapForced.
// There the floor itself maps, faults in and unmaps its block on every run
// (PaintFloor_MmapForced shows what that costs); run after every paint it
// would evict what the paint works on, so the paint runs alone and is set
// against the PaintFloor of row_paint_bench.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/player_row_plugin.h"
#include "resources/resource.h"
#include "support/canvas.h"

namespace {

#ifdef ROW_PAINT_MMAP_FORCED
constexpr bool kMmapForced = true;
const bool allocatorSet = [] {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
    return true;
}();
#else
constexpr bool kMmapForced = false;
#endif

// The host's picture is a white screen-sized canvas.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A surface of the host's size allocated, the host's pixels copied into it
// and back.
class Floor {
public:
    explicit Floor(const Canvas& host)
        : pixels_(&host.At(0, 0)),
          bytes_(static_cast<size_t>(host.Width()) * static_cast<size_t>(host.Height()) * sizeof(DWORD)) {}
    void Run() const {
        void* copy = std::malloc(bytes_);
        std::memcpy(copy, pixels_, bytes_);
        benchmark::DoNotOptimize(copy);
        std::memcpy(pixels_, copy, bytes_);
        benchmark::ClobberMemory();
        std::free(copy);
    }

private:
    DWORD* pixels_; // the canvas's top-down rows
    size_t bytes_;
};

void PaintFloor(benchmark::State& state) {
    const SIZE screen = ScreenSize();
    Canvas host(screen.cx, screen.cy, kWhite);
    const Floor floor(host);
    for (auto _ : state) floor.Run();
    state.SetLabel(std::to_string(host.Width()) + "x" + std::to_string(host.Height()));
}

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

// Timed by hand: each iteration's time is the paint's alone; the floor run
// after it goes into the ratio.
void PaintSelectedRowWithGlyph(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const SIZE screen = ScreenSize();
    Canvas host(screen.cx, screen.cy, kWhite);
    const Floor floor(host);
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
    Clock::duration painting{}, floors{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        row->PaintRow(TRUE, host.Dc(), &rect);
        const Clock::time_point painted = Clock::now();
        if (!kMmapForced) floor.Run();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        painting += painted - start;
        floors += end - painted;
    }
    if (!settings.Font || !settings.IconBitmap) state.SkipWithError("no font or no icon");
    row->Release();
    if (kMmapForced) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ns"] = std::chrono::duration<double, std::nano>(floors).count() / iterations;
    state.counters["x_floor"] = floors.count() > 0 ? static_cast<double>(painting.count()) / floors.count() : 0;
}

// The names of the benchmarks say which allocator setting they ran under.
const bool registered = [] {
    const std::string suffix = kMmapForced ? "_MmapForced" : "";
    benchmark::RegisterBenchmark(("PaintFloor" + suffix).c_str(), PaintFloor);
    benchmark::RegisterBenchmark(("BareBufferWork" + suffix).c_str(), BareBufferWork);
    benchmark::RegisterBenchmark(("PaintSelectedRowWithGlyph" + suffix).c_str(), PaintSelectedRowWithGlyph)
        ->UseManualTime();
    return true;
}();

} // namespace
