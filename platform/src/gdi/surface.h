// Pixel surfaces and the primitive operations on rows of pixels.
//
// Every surface stores one 32-bit pixel a position. A monochrome surface
// holds only black (0) and white (0xFFFFFF) pixels; the layers above map
// colours to those two before they reach a primitive.
//
// The primitives do no clipping: their callers have clipped every row to the
// surfaces involved.
#pragma once

#include "gdi/values.h"

#include <cassert>
#include <cstddef>

namespace ce::gdi {

struct Surface {
    Pixel* top = nullptr; // row 0
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // pixels from one row to the next; negative for bottom-up storage
    bool mono = false;

    Pixel* Row(int y) const {
        assert(y >= 0 && y < height);
        return top + y * stride;
    }
    Pixel* At(int x, int y) const {
        assert(x >= 0 && x < width);
        return Row(y) + x;
    }
    Rect Bounds() const { return {0, 0, width, height}; }
};

// dst[i] = op(dst[i]) for n pixels.
void SolidRow(Pixel* dst, int n, SolidOp op);

// The pixels of rectangle r (inside s) through op.
void SolidRect(const Surface& s, const Rect& r, SolidOp op);

// A ternary raster operation (the index byte of a ROP code) with its pattern
// colour fixed, reduced once per call to the masks of
//   dst = constant ^ (src & source) ^ (dst & destination) ^ (src & dst & both).
struct RopMasks {
    Pixel constant = 0, source = 0, destination = 0, both = 0;

    static RopMasks For(unsigned rop3, Pixel pattern);
    bool IsSourceCopy() const { return constant == 0 && source == 0xFFFFFFFFu && destination == 0 && both == 0; }
    Pixel Apply(Pixel s, Pixel d) const { return constant ^ (s & source) ^ (d & destination) ^ (s & d & both); }
    // The operation of one that does not read the source.
    SolidOp WithoutSource() const { return {destination, constant}; }
};

// The raster operation over n pixels of source row src and destination row
// dst.
void RopRow(Pixel* dst, const Pixel* src, int n, const RopMasks& masks);

// Copies src over dst, except where src's colour (alpha byte aside) is
// `key`. Copied pixels get an alpha byte of 0.
void TransparentRow(Pixel* dst, const Pixel* src, int n, Pixel key);

// The vector steps a blend takes: the widest the machine has, or the
// narrowest (the same result; for comparing the two).
enum class BlendSteps { Widest, Narrowest };

// Blends `colour` over the pixels of rectangle r (inside s) by coverage
// values (0 transparent .. 255 opaque), those of r's top row at `coverage`,
// each further row `pitch` bytes on. A monochrome surface takes the colour
// where coverage is at least half.
void BlendRect(const Surface& s, const Rect& r, const std::uint8_t* coverage, std::ptrdiff_t pitch, Pixel colour,
               BlendSteps steps = BlendSteps::Widest);

// Whether the raster operation reads the source, the pattern.
constexpr bool RopUsesSource(unsigned rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
constexpr bool RopUsesPattern(unsigned rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

} // namespace ce::gdi
