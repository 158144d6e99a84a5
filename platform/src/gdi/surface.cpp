#include "gdi/surface.h"

#include <cstring>

namespace ce::gdi {

void SolidRow(Pixel* dst, int n, SolidOp op) {
    if (op.andMask == 0) {
        std::fill(dst, dst + n, op.xorMask);
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = op.Apply(dst[i]);
}

void SolidRect(const Surface& s, const Rect& r, SolidOp op) {
    assert(r.Intersect(s.Bounds()) == r || r.Empty());
    for (int y = r.top; y < r.bottom; ++y) SolidRow(s.Row(y) + r.left, r.Width(), op);
}

void RopRow(Pixel* dst, const Pixel* src, int n, unsigned rop3, Pixel pattern) {
    rop3 &= 0xFF;
    if (rop3 == 0xCC) {  // SRCCOPY
        std::memmove(dst, src, sizeof(Pixel) * static_cast<std::size_t>(n));
        return;
    }
    // Each set bit of rop3 is one minterm of (pattern, source, destination).
    for (int i = 0; i < n; ++i) {
        Pixel p = pattern, s = src ? src[i] : 0, d = dst[i], r = 0;
        for (unsigned term = 0; term < 8; ++term) {
            if (!(rop3 & (1u << term))) continue;
            r |= ((term & 4) ? p : ~p) & ((term & 2) ? s : ~s) & ((term & 1) ? d : ~d);
        }
        dst[i] = r;
    }
}

void TransparentRow(Pixel* dst, const Pixel* src, int n, Pixel key) {
    key &= 0xFFFFFF;
    for (int i = 0; i < n; ++i) {
        Pixel s = src[i] & 0xFFFFFF;
        if (s != key) dst[i] = s;
    }
}

void BlendRow(Pixel* dst, const std::uint8_t* coverage, int n, Pixel colour, bool mono) {
    colour &= 0xFFFFFF;
    for (int i = 0; i < n; ++i) {
        unsigned a = coverage[i];
        if (a == 0) continue;
        if (mono) {
            if (a >= 128) dst[i] = colour;
            continue;
        }
        if (a == 255) {
            dst[i] = colour;
            continue;
        }
        Pixel d = dst[i], out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            unsigned c = (colour >> shift) & 0xFF, b = (d >> shift) & 0xFF;
            out |= ((c * a + b * (255 - a) + 127) / 255) << shift;
        }
        dst[i] = out;
    }
}

} // namespace ce::gdi
