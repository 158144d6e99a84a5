// Shared pieces of the GDI tests: the recordings, a canvas to draw on, and
// the live-object accounting.
#pragma once

#include <windows.h>

#include <ceplatform/gdi.h>

#include "support/canvas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace gdi_test {

inline nlohmann::json Recording(const std::string& file) {
    const char* dir = std::getenv("QTP_VECTORS_DIR");
    std::ifstream in(std::string(dir ? dir : "tests/vectors") + "/" + file);
    EXPECT_TRUE(in.good()) << file << " not found; is QTP_VECTORS_DIR set?";
    return in.good() ? nlohmann::json::parse(in) : nlohmann::json::object();
}

// "0xRRGGBB" as written in the recordings: also the pixel's DWORD.
inline DWORD Hex(const nlohmann::json& v) { return static_cast<DWORD>(std::stoul(v.get<std::string>(), nullptr, 16)); }
inline COLORREF ColorFromHex(const nlohmann::json& v) {
    DWORD p = Hex(v);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The screen this process has: CE_SCREEN_SIZE when it names a size, else the
// Smartphone's 176 x 220.
inline SIZE ExpectedScreen() {
    const char* text = std::getenv("CE_SCREEN_SIZE");
    int w = 0, h = 0;
    char tail = 0;
    if (text &&
        (std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 || std::sscanf(text, "%dX%d%c", &w, &h, &tail) == 2) &&
        w >= 1 && h >= 1 && w <= 16384 && h <= 16384)
        return {w, h};
    return {176, 220};
}

// The one canvas of the tests, under the name these tests use.
using ::Canvas;

// Fails the test when the live GDI objects or DCs at the end differ from
// those at the start.
class NoLeaks {
public:
    NoLeaks() : objects_(CeGdiObjectCount()), dcs_(CeGdiDcCount()) {}
    ~NoLeaks() {
        EXPECT_EQ(CeGdiObjectCount(), objects_) << "GDI objects leaked";
        EXPECT_EQ(CeGdiDcCount(), dcs_) << "DCs leaked";
    }

private:
    DWORD objects_, dcs_;
};

} // namespace gdi_test
