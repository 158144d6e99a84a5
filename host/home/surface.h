// A picture the host paints into: a top-down 32-bit DIB section selected
// into a memory device context (the emulated screen, a row's picture in a
// persistence check, a contact sheet).
#pragma once

#include <windows.h>

namespace home {

class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool ok() const { return bitmap_ != nullptr; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // 0x00RRGGBB, row after row from the top.
    const DWORD* pixels() const { return bits_; }
    DWORD* pixels() { return bits_; }

    void Fill(const RECT& rect, COLORREF colour);
    // Text in one line, vertically centred in `rect`.
    void Text(const WCHAR* text, RECT rect, COLORREF colour, UINT format = DT_LEFT);

private:
    int width_;
    int height_;
    HDC dc_ = NULL;
    HBITMAP bitmap_ = NULL;
    HGDIOBJ replaced_ = NULL;
    DWORD* bits_ = nullptr;
};

} // namespace home
