// The home screen's paint of a whole screen of plug-in rows (eleven rows of
// 20 pixels on the 176 x 220 screen), as the emulator paints on every
// repaint request: the background, then each row's paint event; and the
// same paint with its frame written as a PNG file.
#include <benchmark/benchmark.h>

#include "host/home/host_system.h"
#include "host/home/layout.h"
#include "host/home/row_cache.h"
#include "host/home/surface.h"
#include "plugin/player_row_plugin.h"
#include "server/module_state.h"

#include <ceplatform/registry.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kWidth = 176, kHeight = 220, kRowHeight = 20;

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
        RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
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
            IStream* stream = home::StreamOver(saved);
            static_cast<IPersistStream*>(shown)->Load(stream);
            stream->Release();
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
        screen.Fill(whole, RGB(0xF4, 0xF6, 0xF8));
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            HostEvent event = {};
            event.Kind = HostEventPaint;
            event.Dc = screen.dc();
            event.Selected = static_cast<int>(i) == selected;
            event.Bounds = {0, static_cast<LONG>(i) * kRowHeight, kWidth, static_cast<LONG>(i + 1) * kRowHeight};
            rows_[i]->HandleEvent(&event);
        }
    }

private:
    std::string layoutFile_;
    home::Layout layout_;
    std::vector<PlayerRowPlugin*> rows_;
    bool ok_ = false;
};

void PaintWholeScreen(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok()) state.SkipWithError("the rows or the screen cannot be made");
    int selected = 0;
    for (auto _ : state) rows.Paint(screen, selected++ % 11);
    state.SetLabel("11 rows, one selected, one with a glyph");
}
BENCHMARK(PaintWholeScreen)->Unit(benchmark::kMicrosecond);

void PaintWholeScreenAndWriteTheFrame(benchmark::State& state) {
    ScreenOfRows rows;
    home::Surface screen(kWidth, kHeight);
    if (!rows.ok() || !screen.ok()) state.SkipWithError("the rows or the screen cannot be made");
    std::string frame = "/tmp/qtp-home-bench-" + std::to_string(getpid()) + ".png", error;
    for (auto _ : state) {
        rows.Paint(screen, 1);
        if (!home::WritePng(screen.bitmap(), frame, &error)) state.SkipWithError(error.c_str());
    }
    std::remove(frame.c_str());
}
BENCHMARK(PaintWholeScreenAndWriteTheFrame)->Unit(benchmark::kMicrosecond);

} // namespace
