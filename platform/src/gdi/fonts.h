// Fonts: the font mapper (fontconfig) and realized fonts (FreeType faces at
// one size, with their glyphs cached).
//
// Sizes and metrics follow the rules of the recorded platform:
// - lfHeight < 0 asks for an em of -lfHeight pixels; lfHeight > 0 for a
//   cell (ascent + descent) of lfHeight pixels, the em then being
//   lfHeight * unitsPerEm / (winAscent + winDescent), rounded; 0 counts as a
//   cell of 16 pixels. The em is capped at 1000 pixels.
// - ascent, descent, leadings and the average width are the font's OS/2
//   values scaled to the em and rounded to the nearest pixel.
// - advances are FreeType's hinted advances; with lfWidth set, glyphs are
//   scaled horizontally by |lfWidth| / average width and advances rounded
//   up; |lfWidth| is capped at 1000 pixels, as the em is.
#pragma once

#include "gdi/objects.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::gdi {

struct Glyph {
    int advance = 0;
    bool measured = false;
    bool rendered = false;
    int left = 0, top = 0; // of the bitmap, from the pen position on the baseline (top upwards)
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage; // width x height, 0 .. 255
};

class RealizedFont {
public:
    // The realization of a logical font, shared by every font object that
    // asks for the same; null (with the last error set) when no font file can
    // be had for it.
    static std::shared_ptr<RealizedFont> For(const LOGFONTW& log);

    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont();

    const TEXTMETRICW& Metrics();
    const std::u16string& Family() const { return family_; }
    // Advance of a code point, in pixels.
    int Advance(char32_t c) { return Load(c, false).advance; }
    // The glyph with its coverage bitmap.
    const Glyph& Render(char32_t c) { return Load(c, true); }

    // Underline and strikeout bars: top edge below the baseline (negative
    // above it) and thickness, in pixels.
    int underlineTop = 0, underlineThickness = 1;
    int strikeoutTop = 0, strikeoutThickness = 1;

    struct Private;

private:
    explicit RealizedFont(std::unique_ptr<Private> p);
    Glyph& Load(char32_t c, bool render);

    std::unique_ptr<Private> p_;
    std::u16string family_;
    TEXTMETRICW metrics_{};
    bool charRangeKnown_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::array<Glyph*, 128> ascii_{}; // glyphs_ of the first code points, found without hashing
};

// The realization of a font object, made on first use; null when it cannot
// be made.
RealizedFont* Realize(Font& font);

// A face of a font file.
struct FaceFile {
    std::string file;
    int index = 0;
    std::u16string family;
};

// Of the faces added with AddFontResourceExW (font_files.cpp), the one of
// the family (lower case) nearest to the weight and slant, if any.
std::optional<FaceFile> FindAddedFace(const std::string& family, int weight, bool italic);
// Changes whenever faces are added or removed.
unsigned AddedFacesGeneration();

} // namespace ce::gdi
