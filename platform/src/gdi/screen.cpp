// The screen: one 32-bit surface whose size is a setting, and the DCs that
// GetDC hands out on it.
#include "gdi/objects.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ce::gdi {

namespace {

constexpr SIZE kDefaultScreen{176, 220}; // the Smartphone screen

// An unset or empty variable gives the default silently; a malformed one gives it with a message
// on stderr.
SIZE SizeFromEnvironment() {
    const char* text = std::getenv("CE_SCREEN_SIZE");
    if (!text || !*text) return kDefaultScreen;
    if (std::optional<SIZE> size = ParseScreenSize(text)) return *size;
    std::fprintf(
        stderr,
        "ceplatform: CE_SCREEN_SIZE=\"%s\" is not WIDTHxHEIGHT with sides from 1 to 16384; the screen is %dx%d\n", text,
        static_cast<int>(kDefaultScreen.cx), static_cast<int>(kDefaultScreen.cy));
    return kDefaultScreen;
}

// The surface points into the buffer of pixels, so that vector must not be resized or reallocated
// once the constructor has run.
struct Screen {
    std::vector<Pixel> pixels;
    Surface surface;

    Screen() {
        SIZE size = SizeFromEnvironment();
        pixels.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy), kBlack);
        surface.top = pixels.data();
        surface.width = size.cx;
        surface.height = size.cy;
        // The stride counts pixels, not bytes. Being equal to the width, it leaves no gap between
        // rows, which lets SolidRect fill full-width areas as one run.
        surface.stride = size.cx;
    }
};

// Never destroyed, like the rest of the GDI state.
Screen& TheScreen() {
    // Built on first use, so the environment is read once and later changes to it have no effect.
    static Screen* screen = new Screen;
    return *screen;
}

} // namespace

std::optional<SIZE> ParseScreenSize(const char* text) {
    if (!text) return std::nullopt;
    const char* end = text + std::strlen(text);
    int width = 0, height = 0;
    auto w = std::from_chars(text, end, width);
    if (w.ec != std::errc() || w.ptr == end || (*w.ptr != 'x' && *w.ptr != 'X')) return std::nullopt;
    auto h = std::from_chars(w.ptr + 1, end, height);
    // The second number must reach the end of the text: "240x320" passes, while "240x320 " and
    // "240x" fail. A minus sign parses, but the range check below rejects the result.
    if (h.ec != std::errc() || h.ptr != end) return std::nullopt;
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return std::nullopt;
    return SIZE{width, height};
}

const Surface& ScreenSurface() { return TheScreen().surface; }

SIZE ScreenSize() { return {ScreenSurface().width, ScreenSurface().height}; }

} // namespace ce::gdi

using namespace ce::gdi;

// The window is ignored: each call makes a new DC with the stock pen, brush and font selected.
HDC WINAPI GetDC(HWND) {
    auto lock = Guard();
    auto dc = std::make_unique<Dc>();
    dc->pen = static_cast<Pen*>(Stock(BLACK_PEN));
    dc->brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
    dc->font = static_cast<Font*>(Stock(SYSTEM_FONT));
    Hold(dc->pen);
    Hold(dc->brush);
    Hold(dc->font);
    return HDC(AddObject(std::move(dc)));
}

int WINAPI ReleaseDC(HWND, HDC hdc) {
    auto lock = Guard();
    Dc* dc = FindDc(hdc);
    // A memory DC is refused and left alive, as is an unknown handle; both give 0.
    if (!dc || dc->memory) return 0;
    DeleteDC(hdc);
    return 1;
}
