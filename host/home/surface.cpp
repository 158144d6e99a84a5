/*
 * Creates a bitmap whose pixels can be drawn through GDI and read directly in memory; at 32 bits a
 * pixel the rows have no padding, so pixel (x, y) is at y * width + x.
 */
#include "host/home/surface.h"

namespace home {

Surface::Surface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(NULL);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    if (!dc_ || !bitmap_) return;
    bits_ = static_cast<DWORD*>(bits);
    replaced_ = SelectObject(dc_, bitmap_);
}

Surface::~Surface() {
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // one goes back first.
    if (dc_ && replaced_) SelectObject(dc_, replaced_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

void Surface::Fill(const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &rect, brush);
    DeleteObject(brush);
}

void Surface::Text(const WCHAR* text, RECT rect, COLORREF colour, UINT format) {
    int mode = SetBkMode(dc_, TRANSPARENT);
    COLORREF previous = SetTextColor(dc_, colour);
    // DT_NOPREFIX keeps an ampersand in a title as a character instead of an underline mark.
    DrawTextW(dc_, text, -1, &rect, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc_, previous);
    SetBkMode(dc_, mode);
}

} // namespace home
