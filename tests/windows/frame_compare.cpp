// Compares a frame of the Linux build with the same frame of the Windows
// build, pixel for pixel outside the rectangles given as masked:
//   qtp-frame-compare LINUX.png WINDOWS.png DIFFERENCE.png [LEFT,TOP,RIGHT,BOTTOM ...]
// Exit 0 when they agree, 1 when they differ (the difference picture then
// shows each differing pixel in red, masked ones darkened), 2 on bad input.
// It runs on the platform stand-in, whose PNG files read both builds'.
#include <windows.h>

#include <ceplatform/gdi.h>

#include <cstdio>
#include <vector>

namespace {

bool Inside(const std::vector<RECT>& masks, LONG x, LONG y) {
    for (const RECT& r : masks)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LINUX.png WINDOWS.png DIFFERENCE.png [LEFT,TOP,RIGHT,BOTTOM ...]\n", argv[0]);
        return 2;
    }
    std::vector<RECT> masks;
    for (int i = 4; i < argc; ++i) {
        RECT r = {};
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) {
            std::fprintf(stderr, "not a rectangle: %s\n", argv[i]);
            return 2;
        }
        masks.push_back(r);
    }
    HBITMAP linux = CeReadPng(argv[1]);
    HBITMAP windows = CeReadPng(argv[2]);
    CePixels a = {}, b = {};
    if (!linux || !windows || !CeGetBitmapPixels(linux, &a) || !CeGetBitmapPixels(windows, &b)) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    long differing = 0;
    for (LONG y = 0; y < a.height; ++y) {
        for (LONG x = 0; x < a.width; ++x) {
            const DWORD pixel = a.At(x, y) & 0xFFFFFF;
            if (Inside(masks, x, y)) {
                a.At(x, y) = (pixel >> 2) & 0x3F3F3F;
            } else if (pixel != (b.At(x, y) & 0xFFFFFF)) {
                a.At(x, y) = 0xFF0000;
                if (differing++ < 5)
                    std::printf("(%d,%d): 0x%06X and 0x%06X\n", x, y, static_cast<unsigned>(pixel),
                                static_cast<unsigned>(b.At(x, y) & 0xFFFFFF));
            }
        }
    }
    if (differing) {
        CeWriteBitmapPng(linux, argv[3]);
        std::printf("%ld pixels differ outside the masks; difference picture %s\n", differing, argv[3]);
    }
    DeleteObject(linux);
    DeleteObject(windows);
    return differing ? 1 : 0;
}
