// A row object with settings as a restored row has them (a font, the
// module's icon, colours and padding), painted on a screen-sized canvas that
// stands for the host's device context.
#pragma once

#include <windows.h>

#include "plugin/player_row_plugin.h"
#include "resources/resource.h"
#include "support/canvas.h"

#include <memory>

namespace rowtest {

constexpr COLORREF kHostBackground = RGB(0xF2, 0xF4, 0xF7);
constexpr COLORREF kNormalText = RGB(0x20, 0x20, 0x28);
constexpr COLORREF kSelectedText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kHighlight = RGB(0x1C, 0x5F, 0xB8);
constexpr COLORREF kBorder = RGB(0xA8, 0xB0, 0xBC);
constexpr LONG kPadding = 4;
// The row's rectangle on the screen: top 40, 20 pixels high.
constexpr RECT kRow = {0, 40, 176, 60};

// The label's font: a face that the build installs, so that every machine
// draws the same pixels.
inline LOGFONTW LabelFont() {
    LOGFONTW font = {};
    font.lfHeight = -12;
    font.lfWeight = FW_BOLD;
    const WCHAR face[] = TEXT("DejaVu Sans");
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) font.lfFaceName[i] = face[i];
    return font;
}

// The object deletes its font and icon when it goes.
struct RowObject {
    PlayerRowPlugin* row = new PlayerRowPlugin;

    RowObject() {
        RowSettings& s = row->Settings;
        s.NormalTextColor = kNormalText;
        s.SelectedTextColor = kSelectedText;
        s.HighlightColor = kHighlight;
        s.BorderColor = kBorder;
        s.PaddingLeft = kPadding;
        s.LogFont = LabelFont();
        s.Font = CreateFontIndirectW(&s.LogFont);
        s.IconBitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ROW_ICON));
    }
    ~RowObject() { row->Release(); }
    RowObject(const RowObject&) = delete;
    RowObject& operator=(const RowObject&) = delete;

    void Paint(Canvas& screen, bool selected, IndicatorState indicator, const RECT& rect = kRow) {
        row->Indicator = indicator;
        row->PaintRow(selected ? TRUE : FALSE, screen.Dc(), &rect);
    }
};

inline std::unique_ptr<Canvas> HostScreen() {
    const SIZE size = ScreenSize();
    return std::make_unique<Canvas>(size.cx, size.cy, kHostBackground);
}

} // namespace rowtest
