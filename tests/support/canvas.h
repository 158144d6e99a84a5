// A small top-down 32-bit DIB section selected into a memory DC, for tests
// that read the pixels that drawing produced. Its pixel words are
// 0x00RRGGBB, as the device's DIB sections hold them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The DIB's own pixel word, 0x00RRGGBB, of a COLORREF (0x00BBGGRR).
constexpr DWORD PixelOf(COLORREF colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }

class Canvas {
public:
    Canvas(int width, int height, COLORREF background = RGB(0xFF, 0xFF, 0xFF));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(COLORREF colour);
    // Every pixel word becomes `pixel`, the top byte included; it is the
    // background from then on.
    void FillPixels(DWORD pixel);
    // The whole pixel word, the top byte included.
    DWORD& At(int x, int y) const { return bits_[y * width_ + x]; }
    DWORD Pixel(int x, int y) const { return At(x, y) & 0xFFFFFF; }
    COLORREF Colour(int x, int y) const { return PixelOf(Pixel(x, y)); }
    bool SameAs(const Canvas& other) const;

    // One string per row: '.' where the pixel is the background, '#' where
    // it is not; for readable failure messages.
    std::vector<std::string> Picture() const;

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    DWORD* bits_; // top-down rows of pixel words
    int width_;
    int height_;
    DWORD background_;
};

// A top-down 32-bit DIB section, selected nowhere, whose pixel (x, y) has
// the colour colourAt(x, y). The caller deletes it.
HBITMAP CreatePicture(int width, int height, const std::function<COLORREF(int, int)>& colourAt);

// The screen's size in pixels, as a device context of it reports it.
SIZE ScreenSize();

// The rows of a picture joined by new lines, for failure messages.
std::string Joined(const std::vector<std::string>& rows);
