/*
 * Gives tests an off-screen 32-bit bitmap that GDI can draw on and whose pixels can be read
 * directly from memory. The canvas selects the bitmap into its own memory DC, fills it with a
 * background, and remembers that colour so a drawing can be turned into rows of text or compared
 * with another canvas. Separate helpers build a standalone bitmap from a colour function, measure
 * the screen and join text rows for printing.
 */
#include "support/canvas.h"

namespace {

HBITMAP CreateTopDownSection(HDC dc, int width, int height, DWORD** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top, so pixel (x, y) is at y * width + x; rows of 32-bit
    // pixels need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    // The pixel memory belongs to the bitmap and goes away with it.
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<DWORD*>(pixels);
    return bitmap;
}

} // namespace

Canvas::Canvas(int width, int height, COLORREF background) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateTopDownSection(dc_, width, height, &bits_);
    previous_ = SelectObject(dc_, bitmap_);
    Fill(background);
}

Canvas::~Canvas() {
    // The old bitmap goes back first, because one still selected into a DC must not be deleted.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void Canvas::Fill(COLORREF colour) { FillPixels(PixelOf(colour)); }

void Canvas::FillPixels(DWORD pixel) {
    // Keeps only the three colour bytes, although the fill writes all four.
    background_ = pixel & 0xFFFFFF;
    for (int i = 0; i < width_ * height_; ++i) {
        bits_[i] = pixel;
    }
}

bool Canvas::SameAs(const Canvas& other) const {
    // Equal sizes also keep the loop within both canvases.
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
            // Compares with the latest fill: drawing in exactly that colour also shows as a dot.
            row += Pixel(x, y) == background_ ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

HBITMAP CreatePicture(int width, int height, const std::function<COLORREF(int, int)>& colourAt) {
    DWORD* bits = nullptr;
    HBITMAP picture = CreateTopDownSection(nullptr, width, height, &bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bits[y * width + x] = PixelOf(colourAt(x, y));
        }
    }
    // The caller owns the bitmap and must call DeleteObject on it.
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
        // Every row ends in a newline, including the last.
        text += row + "\n";
    }
    return text;
}
