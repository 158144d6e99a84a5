// The settings of one row: one contiguous block whose bytes are also the
// record that the row saves into the host's stream and restores from it.
#pragma once

#include <windows.h>

#include <cstddef>

// Units of a colour name, its terminating null included.
#define ROW_COLOR_NAME_UNITS 50

struct RowSettings {
    COLORREF NormalTextColor;     // label and glyph of the unselected row
    COLORREF SelectedTextColor;   // label and glyph of the selected row
    COLORREF BackgroundTextColor; // kept and saved, drawn with by nothing
    LOGFONTW LogFont;             // the label's font, as the layout describes it
    HFONT Font;                   // made from LogFont when settings are restored; owned
    COLORREF BorderColor;         // the line along the bottom of the row
    COLORREF HighlightColor;      // fill of the selected row
    LONG BorderWidth;             // kept and saved, drawn with by nothing
    LONG PaddingLeft;             // pixels before the icon and again after it
    LONG PaddingTop;              // kept and saved, drawn with by nothing
    WCHAR NormalTextColorName[ROW_COLOR_NAME_UNITS];
    WCHAR SelectedTextColorName[ROW_COLOR_NAME_UNITS];
    WCHAR BackgroundTextColorName[ROW_COLOR_NAME_UNITS];
    WCHAR BorderColorName[ROW_COLOR_NAME_UNITS];
    HBITMAP IconBitmap; // the icon at the left of the row; owned
};

// The record's byte layout, the same on every build.
static_assert(offsetof(RowSettings, NormalTextColor) == 0, "NormalTextColor");
static_assert(offsetof(RowSettings, SelectedTextColor) == 4, "SelectedTextColor");
static_assert(offsetof(RowSettings, BackgroundTextColor) == 8, "BackgroundTextColor");
static_assert(offsetof(RowSettings, LogFont) == 12 && sizeof(LOGFONTW) == 92, "LogFont");
static_assert(offsetof(RowSettings, LogFont.lfHeight) == 12, "lfHeight");
static_assert(offsetof(RowSettings, LogFont.lfWidth) == 16, "lfWidth");
static_assert(offsetof(RowSettings, LogFont.lfEscapement) == 20, "lfEscapement");
static_assert(offsetof(RowSettings, LogFont.lfOrientation) == 24, "lfOrientation");
static_assert(offsetof(RowSettings, LogFont.lfWeight) == 28, "lfWeight");
static_assert(offsetof(RowSettings, LogFont.lfItalic) == 32, "lfItalic");
static_assert(offsetof(RowSettings, LogFont.lfUnderline) == 33, "lfUnderline");
static_assert(offsetof(RowSettings, LogFont.lfStrikeOut) == 34, "lfStrikeOut");
static_assert(offsetof(RowSettings, LogFont.lfCharSet) == 35, "lfCharSet");
static_assert(offsetof(RowSettings, LogFont.lfOutPrecision) == 36, "lfOutPrecision");
static_assert(offsetof(RowSettings, LogFont.lfClipPrecision) == 37, "lfClipPrecision");
static_assert(offsetof(RowSettings, LogFont.lfQuality) == 38, "lfQuality");
static_assert(offsetof(RowSettings, LogFont.lfPitchAndFamily) == 39, "lfPitchAndFamily");
static_assert(offsetof(RowSettings, LogFont.lfFaceName) == 40 && sizeof(LOGFONTW::lfFaceName) == 64, "lfFaceName");
static_assert(offsetof(RowSettings, Font) == 104 && sizeof(HFONT) == 4, "Font");
static_assert(offsetof(RowSettings, BorderColor) == 108, "BorderColor");
static_assert(offsetof(RowSettings, HighlightColor) == 112, "HighlightColor");
static_assert(offsetof(RowSettings, BorderWidth) == 116, "BorderWidth");
static_assert(offsetof(RowSettings, PaddingLeft) == 120, "PaddingLeft");
static_assert(offsetof(RowSettings, PaddingTop) == 124, "PaddingTop");
static_assert(offsetof(RowSettings, NormalTextColorName) == 128, "NormalTextColorName");
static_assert(offsetof(RowSettings, SelectedTextColorName) == 228, "SelectedTextColorName");
static_assert(offsetof(RowSettings, BackgroundTextColorName) == 328, "BackgroundTextColorName");
static_assert(offsetof(RowSettings, BorderColorName) == 428, "BorderColorName");
static_assert(offsetof(RowSettings, IconBitmap) == 528 && sizeof(HBITMAP) == 4, "IconBitmap");
static_assert(sizeof(RowSettings) == 532, "the record is 532 bytes");
