// Painting the row: highlight, icon, label, indicator glyph and bottom line,
// drawn off screen and copied to the host's device context in one transfer.
#include "plugin/player_row_plugin.h"

#include "row/offscreen_buffer.h"

namespace {

const WCHAR kLabel[] = TEXT("Quillon Tunes");
const int kLabelLength = 13;
const COLORREF kIconTransparentColor = 0xFF00FF;
const LONG kGlyphGap = 5;
// Padding past the widest screen changes nothing that shows; a restored
// record may carry any number, and the positions below stay in range.
const LONG kMaxPadding = 0x4000;

// Nor do coordinates beyond 2^26 pixels from the origin: the host's
// rectangle is held within them, so that any rectangle it gives keeps the
// positions below in range.
const LONG kMaxCoordinate = 1 << 26;

LONG Bounded(LONG value, LONG limit) { return value < -limit ? -limit : value > limit ? limit : value; }

LONG BoundedPadding(LONG padding) { return Bounded(padding, kMaxPadding); }

RECT BoundedRect(const RECT& rect) {
    return {Bounded(rect.left, kMaxCoordinate), Bounded(rect.top, kMaxCoordinate), Bounded(rect.right, kMaxCoordinate),
            Bounded(rect.bottom, kMaxCoordinate)};
}

} // namespace

int PlayerRowPlugin::PaintRow(BOOL selected, HDC dc, const RECT* hostRect) {
    if (!hostRect) return 0;
    const RECT bounds = BoundedRect(*hostRect);
    const RECT* rect = &bounds;
    OffscreenBuffer buffer(dc);
    HDC memory = buffer.GetMemoryDC();
    BITMAP icon = {};
    SIZE extent = {0, 0};
    const LONG padding = BoundedPadding(Settings.PaddingLeft);

    SetBkMode(memory, TRANSPARENT);
    if (selected) {
        HBRUSH highlight = CreateSolidBrush(Settings.HighlightColor);
        FillRect(memory, rect, highlight);
        DeleteObject(highlight);
    }

    if (Settings.IconBitmap) {
        GetObjectW(Settings.IconBitmap, sizeof(icon), &icon);
        buffer.DrawBitmap(Settings.IconBitmap, rect->left + padding,
                          rect->top + (rect->bottom - rect->top - icon.bmHeight) / 2, &kIconTransparentColor);
    }

    RECT label = *rect;
    label.left = rect->left + icon.bmWidth + 2 * padding;
    HGDIOBJ previousFont = SelectObject(memory, Settings.Font);
    const COLORREF textColor = selected ? Settings.SelectedTextColor : Settings.NormalTextColor;
    SetTextColor(memory, textColor);
    DrawTextW(memory, kLabel, -1, &label, DT_SINGLELINE | DT_VCENTER);
    GetTextExtentExPointW(memory, kLabel, kLabelLength, 0, NULL, NULL, &extent);

    // Read once: a reset thread may change it while the row paints.
    const IndicatorState indicator = Indicator.load();
    RECT glyph = label;
    glyph.left = label.left + extent.cx + kGlyphGap;
    switch (indicator) {
    case IndicatorPlayPause: DrawPlayPauseGlyph(memory, &glyph, textColor); break;
    case IndicatorNext: DrawNextGlyph(memory, &glyph, textColor); break;
    case IndicatorPrevious: DrawPreviousGlyph(memory, &glyph, textColor); break;
    default: break;
    }

    HPEN border = CreatePen(PS_SOLID, 1, Settings.BorderColor);
    HGDIOBJ previousPen = SelectObject(memory, border);
    const POINT line[2] = {{rect->left, rect->bottom - 1}, {rect->right, rect->bottom - 1}};
    Polyline(memory, line, 2);
    SelectObject(memory, previousPen);
    DeleteObject(border);

    if (previousFont) SelectObject(memory, previousFont);
    buffer.CopyToTarget();
    return 0;
}
