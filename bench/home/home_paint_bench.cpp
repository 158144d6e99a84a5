// The home screen's paint of a screen of plug-in rows of 20 pixels (eleven
// on the 176 x 220 screen; CE_SCREEN_SIZE gives another size, 32 rows at
// 480 x 640): the whole screen as the emulator paints it at the start and on
// a scheme change (the background, then each row's paint event), and a
// selection move as it paints that (the two rows' rectangles only, each on
// the background under it); each also with its frame written as a PNG file.
#include <benchmark/benchmark.h>

#include "host/home/host_system.h"
#include "host/home/layout.h"
#include "host/home/row_cache.h"
#include "host/home/surface.h"
#include "plugin/player_row_plugin.h"
#include "server/module_state.h"

#include <ceplatform/registry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kRowHeight = 20;

SIZE Screen() {
    HDC screen = GetDC(nullptr);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    return size;
}
const SIZE kScreen = Screen();
const int kWidth = kScreen.cx, kHeight = kScreen.cy;

std::string SampleScheme() { return std::string(QTP_SOURCE_DIR) + "/samples/schemes/light.xml"; }

// Rows as a home screen restores them from its cache: configured from the
// layout, saved, and loaded into the row that is shown (with its font and
// icon).
class ScreenOfRows {
public:
    ScreenOfRows() {
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        CeRegistryReopen();
        CoInitialize(nullptr);
        moduleInstance = GetModuleHandleW(nullptr);
        const std::string path = SampleScheme();
        std::u16string scheme(path.begin(), path.end());
        HKEY key = NULL;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegSetValueExW(key, u"ColorScheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(scheme.c_str()),
                       static_cast<DWORD>((scheme.size() + 1) * 2));
        RegCloseKey(key);

        layoutFile_ = "/tmp/qtp-home-bench-" + std::to_string(getpid()) + ".xml";
        std::ofstream out(layoutFile_);
        out << "<home><background><format fgcolor=\"COLOR_HOMEBACKGROUNDTEXT\"/></background>";
        for (int i = 0; i < kHeight / kRowHeight; ++i)
            out << "<plugin clsid=\"{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}\" font-face=\"Liberation Sans\" "
                   "font-size=\"-13\" font-weight=\"bold\" padding-left=\"4\" b-border-color=\"COLOR_HOMERULE\" "
                   "fgcolor=\"COLOR_HOMETEXT\"><format fgcolor=\"COLOR_HOMEHIGHLIGHTTEXT\"/></plugin>";
        out << "</home>";
        out.close();
        std::string error;
        ok_ = layout_.Load(layoutFile_, &error);
        for (std::size_t i = 0; ok_ && i < layout_.rows().size(); ++i) {
            PlayerRowPlugin* configured = new PlayerRowPlugin;
            configured->InitFromLayout(static_cast<HROW>(i + 1), layout_.root(), layout_.rows()[i].node);
            std::vector<BYTE> saved;
            home::SaveRow(static_cast<IRowPlugin*>(configured), &saved);
            configured->Release();
            PlayerRowPlugin* shown = new PlayerRowPlugin;
            home::LoadRow(static_cast<IRowPlugin*>(shown), saved);
            rows_.push_back(shown);
        }
        rows_[2]->Indicator = IndicatorNext;
    }
    ~ScreenOfRows() {
        for (PlayerRowPlugin* row : rows_) row->Release();
        std::remove(layoutFile_.c_str());
    }
    bool ok() const { return ok_ && !rows_.empty(); }

    void Paint(home::Surface& screen, int selected) {
        RECT whole = {0, 0, kWidth, kHeight};
        screen.Fill(whole, kBackground);
        for (std::size_t i = 0; i < rows_.size(); ++i) PaintRow(screen, i, selected);
    }

    // The selection moved from one row to another: those two rows again.
    void PaintMove(home::Surface& screen, int from, int to) {
        for (int i : {std::min(from, to), std::max(from, to)}) {
            RECT bounds = Bounds(static_cast<std::size_t>(i));
            screen.Fill(bounds, kBackground);
            HRGN clip = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
            SelectClipRgn(screen.dc(), clip);
            PaintRow(screen, static_cast<std::size_t>(i), to);
            SelectClipRgn(screen.dc(), NULL);
            DeleteObject(clip);
        }
    }

    int count() const { return static_cast<int>(rows_.size()); }

private:
    static constexpr COLORREF kBackground = RGB(0xF4, 0xF6, 0xF8);

    static RECT Bounds(std::size_t i) {
        return {0, static_cast<LONG>(i) * kRowHeight, kWidth, static_cast<LONG>(i + 1) * kRowHeight};
    }

    void PaintRow(home::Surface& screen, std::size_t i, int selected) {
        HostEvent event = {};
        event.Kind = HostEventPaint;
        event.Dc = screen.dc();
        event.Selected = static_cast<int>(i) == selected;
        event.Bounds = Bounds(i);
        rows_[i]->HandleEvent(&event);
    }

    std::string layoutFile_;
    home::Layout layout_;
    std::vector<PlayerRowPlugin*> rows_;
    bool ok_ = false;
};

std::string Label(const ScreenOfRows& rows) {
    return std::to_string(kWidth) + "x" + std::to_string(kHeight) + ", " + std::to_string(rows.count()) + " rows";
}

// Where the frames go: a fresh file each, as the emulator numbers them.
class FrameFiles {
public:
    FrameFiles() : dir_("/tmp/qtp-home-bench-" + std::to_string(getpid())) { mkdir(dir_.c_str(), 0700); }
    ~FrameFiles() {
        for (int i = 1; i <= count_; ++i) std::remove(Name(i).c_str());
        rmdir(dir_.c_str());
    }
    std::string Next() { return Name(++count_); }

private:
    std::string Name(int i) const { return dir_ + "/frame-" + std::to_string(i) + ".png"; }
    std::string dir_;
    int count_ = 0;
};

void PaintWholeScreen(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok()) return state.SkipWithError("the rows or the screen cannot be made");
    int selected = 0;
    for (auto _ : state) rows.Paint(screen, selected++ % rows.count());
    state.SetLabel(Label(rows));
}
BENCHMARK(PaintWholeScreen)->Unit(benchmark::kMicrosecond);

// Down and up again between the second and third rows, one move an
// iteration.
void MoveSelection(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok() || rows.count() < 3)
        return state.SkipWithError("the rows or the screen cannot be made");
    rows.Paint(screen, 1);
    int selected = 1;
    for (auto _ : state) {
        rows.PaintMove(screen, selected, 3 - selected);
        selected = 3 - selected;
    }
    state.SetLabel(Label(rows));
}
BENCHMARK(MoveSelection)->Unit(benchmark::kMicrosecond);

void PaintWholeScreenAndWriteTheFrame(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok()) return state.SkipWithError("the rows or the screen cannot be made");
    FrameFiles frames;
    std::string error;
    for (auto _ : state) {
        rows.Paint(screen, 1);
        if (!home::WritePng(screen.bitmap(), frames.Next(), &error)) state.SkipWithError(error.c_str());
    }
    state.SetLabel(Label(rows));
}
BENCHMARK(PaintWholeScreenAndWriteTheFrame)->Unit(benchmark::kMicrosecond);

// A key that moves the selection, to its frame written.
void MoveSelectionAndWriteTheFrame(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok() || rows.count() < 3)
        return state.SkipWithError("the rows or the screen cannot be made");
    rows.Paint(screen, 1);
    int selected = 1;
    FrameFiles frames;
    std::string error;
    for (auto _ : state) {
        rows.PaintMove(screen, selected, 3 - selected);
        selected = 3 - selected;
        if (!home::WritePng(screen.bitmap(), frames.Next(), &error)) state.SkipWithError(error.c_str());
    }
    state.SetLabel(Label(rows));
}
BENCHMARK(MoveSelectionAndWriteTheFrame)->Unit(benchmark::kMicrosecond);

} // namespace
