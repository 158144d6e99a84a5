// The painted row against the golden pictures in tests/module/row/golden/: the
// row's rectangle and two pixels above and below it, as the host would show
// it. A changed pixel fails the test and leaves the picture painted and a
// picture of the difference in golden-diff/ of the test's working
// directory. QTP_UPDATE_GOLDEN=1 writes the painted pictures as the new
// goldens instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <ceplatform/gdi.h>

#include "module/row/row_fixture.h"

namespace {

using namespace rowtest;

constexpr int kMargin = 2;

// A copy of the screen's rows around the row, as its own DIB section.
struct Crop {
    HBITMAP bitmap;
    CePixels pixels;
};

Crop CropRow(const Canvas& screen) {
    const int width = kRow.right - kRow.left, height = kRow.bottom - kRow.top + 2 * kMargin;
    Crop crop = {CreatePicture(width, height, [](int, int) { return RGB(0, 0, 0); }), {}};
    CeGetBitmapPixels(crop.bitmap, &crop.pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) crop.pixels.At(x, y) = screen.Pixel(kRow.left + x, kRow.top - kMargin + y);
    return crop;
}

std::string GoldenPath(const std::string& name) {
    const char* source = std::getenv("QTP_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/module/row/golden/" + name + ".png";
}

bool UpdateRequested() {
    const char* update = std::getenv("QTP_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

// Differing pixels in red, equal ones as a faded copy of the golden.
HBITMAP DifferencePicture(const CePixels& painted, const CePixels& golden) {
    return CreatePicture(painted.width, painted.height, [&](int x, int y) {
        const DWORD a = painted.At(x, y) & 0xFFFFFF, b = golden.At(x, y) & 0xFFFFFF;
        if (a != b) return RGB(0xFF, 0, 0);
        return RGB(0xC0 + ((b >> 16 & 0xFF) >> 2), 0xC0 + ((b >> 8 & 0xFF) >> 2), 0xC0 + ((b & 0xFF) >> 2));
    });
}

void ExpectGolden(const std::string& name, const Canvas& screen) {
    Crop painted = CropRow(screen);
    const std::string golden = GoldenPath(name);
    if (UpdateRequested()) {
        EXPECT_TRUE(CeWriteBitmapPng(painted.bitmap, golden.c_str())) << "cannot write " << golden;
        DeleteObject(painted.bitmap);
        return;
    }
    HBITMAP expected = CeReadPng(golden.c_str());
    CePixels goldenPixels = {};
    if (!expected || !CeGetBitmapPixels(expected, &goldenPixels)) {
        ADD_FAILURE() << "no golden picture " << golden << " (QTP_UPDATE_GOLDEN=1 makes it)";
        DeleteObject(painted.bitmap);
        DeleteObject(expected);
        return;
    }
    int differing = 0;
    if (goldenPixels.width == painted.pixels.width && goldenPixels.height == painted.pixels.height) {
        for (LONG y = 0; y < goldenPixels.height; ++y)
            for (LONG x = 0; x < goldenPixels.width; ++x)
                differing += (goldenPixels.At(x, y) & 0xFFFFFF) != (painted.pixels.At(x, y) & 0xFFFFFF);
    } else {
        differing = -1;
    }
    const std::string base = std::filesystem::absolute("golden-diff/" + name).string();
    if (differing == 0) {
        // Pictures of an earlier failure would only mislead.
        std::filesystem::remove(base + ".painted.png");
        std::filesystem::remove(base + ".difference.png");
    } else {
        std::filesystem::create_directories("golden-diff");
        CeWriteBitmapPng(painted.bitmap, (base + ".painted.png").c_str());
        if (differing > 0) {
            HBITMAP difference = DifferencePicture(painted.pixels, goldenPixels);
            CeWriteBitmapPng(difference, (base + ".difference.png").c_str());
            DeleteObject(difference);
        }
        ADD_FAILURE() << name << ": " << (differing > 0 ? std::to_string(differing) + " pixels differ" : "size differs")
                      << " from " << golden << "\n  painted:    " << base << ".painted.png"
                      << (differing > 0 ? "\n  difference: " + base + ".difference.png" : std::string());
    }
    DeleteObject(painted.bitmap);
    DeleteObject(expected);
}

TEST(RowGolden, PaintedRowsMatchTheirPictures) {
    const struct {
        const char* name;
        bool selected;
        IndicatorState indicator;
    } cases[] = {
        {"row_unselected", false, IndicatorNone},
        {"row_selected", true, IndicatorNone},
        {"row_selected_play_pause", true, IndicatorPlayPause},
        {"row_selected_next", true, IndicatorNext},
        {"row_selected_previous", true, IndicatorPrevious},
        {"row_unselected_play_pause", false, IndicatorPlayPause},
        {"row_unselected_next", false, IndicatorNext},
        {"row_unselected_previous", false, IndicatorPrevious},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowObject object;
        std::unique_ptr<Canvas> screen = HostScreen();
        object.Paint(*screen, c.selected, c.indicator);
        ExpectGolden(c.name, *screen);
    }
}

} // namespace
