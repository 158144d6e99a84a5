#include "support/canvas.h"

namespace {

HBITMAP CreateTopDownSection(HDC dc, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

Canvas::Canvas(int width, int height, COLORREF background) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateTopDownSection(dc_, width, height);
    previous_ = SelectObject(dc_, bitmap_);
    pixels_ = CePixels{};
    CeGetBitmapPixels(bitmap_, &pixels_);
    Fill(background);
}

Canvas::~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void Canvas::Fill(COLORREF colour) {
    FillPixels(PixelOf(colour));
}

void Canvas::FillPixels(DWORD pixel) {
    background_ = pixel & 0xFFFFFF;
    for (LONG y = 0; y < pixels_.height; ++y) {
        for (LONG x = 0; x < pixels_.width; ++x) {
            pixels_.At(x, y) = pixel;
        }
    }
}

bool Canvas::SameAs(const Canvas& other) const {
    if (Width() != other.Width() || Height() != other.Height()) {
        return false;
    }
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            if (Pixel(x, y) != other.Pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<std::string> Canvas::Picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < Height(); ++y) {
        std::string row;
        for (int x = 0; x < Width(); ++x) {
            row += Pixel(x, y) == background_ ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

HBITMAP CreatePicture(int width, int height, const std::function<COLORREF(int, int)>& colourAt) {
    HBITMAP picture = CreateTopDownSection(nullptr, width, height);
    CePixels pixels = {};
    CeGetBitmapPixels(picture, &pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.At(x, y) = PixelOf(colourAt(x, y));
        }
    }
    return picture;
}

SIZE ScreenSize() {
    HDC screen = GetDC(nullptr);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    return size;
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}
