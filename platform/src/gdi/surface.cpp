#include "gdi/surface.h"

#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <limits>

namespace ce::gdi {

namespace {

// Four pixels at a time; loads and stores go through memcpy, so the rows
// need no alignment.
using Quad = Pixel __attribute__((vector_size(16)));
constexpr int kQuad = 4;

Quad LoadQuad(const Pixel* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}
void StoreQuad(Pixel* p, Quad q) { std::memcpy(p, &q, sizeof q); }
Quad Splat(Pixel v) { return Quad{v, v, v, v}; }

void Fill(Pixel* dst, int n, Pixel value) {
    if (n <= 0) return;
    if (n < 8) {
        for (int i = 0; i < n; ++i) dst[i] = value;
        return;
    }
    if ((value & 0xFF) * 0x01010101u == value) {
        std::memset(dst, static_cast<int>(value & 0xFF), sizeof(Pixel) * static_cast<std::size_t>(n));
        return;
    }
    // The C library fills 32-bit words with the widest stores the machine has.
    static_assert(sizeof(wchar_t) == sizeof(Pixel));
    std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(value), static_cast<std::size_t>(n));
}

// (v + 127) / 255 for v <= 255 * 255, without a division: the rule that
// the text blend applies to each channel.
constexpr unsigned DivideBy255(unsigned v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }
constexpr bool DivideBy255Exact() {
    for (unsigned v = 0; v <= 255 * 255; ++v)
        if (DivideBy255(v) != (v + 127) / 255) return false;
    return true;
}
static_assert(DivideBy255Exact());

#if !defined(__SSE2__)
// The channels of a pixel in the 16-bit lanes of a 64-bit word (blue, green,
// red from the bottom), where a channel times a coverage fits its lane.
constexpr std::uint64_t Spread(Pixel p) {
    return (p & 0xFF) | std::uint64_t(p & 0xFF00) << 8 | std::uint64_t(p & 0xFF0000) << 16;
}

using Bytes = std::uint8_t __attribute__((vector_size(8)));
using Lanes = std::uint16_t __attribute__((vector_size(16)));
// Pixels two at a time by the rule of Blend (below), n of them (even): their
// 8 bytes in 16-bit lanes, each with the coverage of its pixel.
void BlendPairs(Pixel* dst, const std::uint8_t* coverage, int n, Lanes c, Lanes channels) {
    for (int i = 0; i + 2 <= n; i += 2) {
        const std::uint16_t a0 = coverage[i], a1 = coverage[i + 1];
        if ((a0 | a1) == 0) continue;
        const Lanes a = {a0, a0, a0, a0, a1, a1, a1, a1};
        Bytes bytes;
        std::memcpy(&bytes, dst + i, sizeof bytes);
        const Lanes d = __builtin_convertvector(bytes, Lanes);
        Lanes v = c * a + d * (255 - a) + 128;
        v = (v + (v >> 8)) >> 8;
        const Lanes keep = reinterpret_cast<Lanes>(a == 0);
        bytes = __builtin_convertvector((keep & d) | (~keep & v & channels), Bytes);
        std::memcpy(dst + i, &bytes, sizeof bytes);
    }
}

// DivideBy255(colour * a + d * (255 - a)) for each channel, in the lanes of
// one word; `colour` spread.
Pixel Blend(Pixel d, std::uint64_t colour, unsigned a) {
    constexpr std::uint64_t kLanes = 0x00FF00FF00FF, kHalf = 0x008000800080;
    std::uint64_t v = colour * a + Spread(d) * (255 - a) + kHalf;
    v = ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
    return static_cast<Pixel>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000));
}

#else
// The coverage of four pixels (the low four bytes of `coverage`, or of eight
// pixels: `high` picks the second four) spread over their bytes: a for blue,
// green and red, and for the alpha byte 255 where the pixel is covered (so
// that it becomes 0) and 0 where it is not (so that it is kept).
inline __attribute__((always_inline)) __m128i Spread(__m128i coverage, bool high) {
    const __m128i covered = _mm_andnot_si128(_mm_cmpeq_epi8(coverage, _mm_setzero_si128()), _mm_set1_epi8(-1));
    const __m128i twice = _mm_unpacklo_epi8(coverage, coverage), alpha = _mm_unpacklo_epi8(coverage, covered);
    return high ? _mm_unpackhi_epi16(twice, alpha) : _mm_unpacklo_epi16(twice, alpha);
}

// Four pixels by the rule DivideBy255(colour * a + d * (255 - a)) for each
// byte, a from `spread`: their 16 bytes in two sets of eight 16-bit lanes.
// The colour's alpha lane is 0, so a covered pixel gets an alpha byte of 0
// and an uncovered one keeps its word.
inline __attribute__((always_inline)) __m128i BlendFour(__m128i pixels, __m128i spread, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    __m128i result[2];
    for (int part = 0; part < 2; ++part) {
        const __m128i a = part == 0 ? _mm_unpacklo_epi8(spread, zero) : _mm_unpackhi_epi8(spread, zero);
        const __m128i d = part == 0 ? _mm_unpacklo_epi8(pixels, zero) : _mm_unpackhi_epi8(pixels, zero);
        const __m128i v =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), half);
        result[part] = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    }
    return _mm_packus_epi16(result[0], result[1]);
}

// The same in place, for four pixels in memory.
inline __attribute__((always_inline)) void BlendFour(Pixel* dst, __m128i spread, __m128i c) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), BlendFour(pixels, spread, c));
}

// The last one to three pixels of a row: four gathered in registers, the
// missing ones uncovered (so that they keep their words), and the ones there
// are written back.
void BlendLast(Pixel* dst, const std::uint8_t* coverage, int rest, __m128i c) {
    const std::uint32_t c0 = coverage[0], c1 = rest > 1 ? coverage[1] : 0, c2 = rest > 2 ? coverage[2] : 0;
    const std::uint32_t four = c0 | c1 << 8 | c2 << 16;
    if (four == 0) return;
    const int d1 = rest > 1 ? static_cast<int>(dst[1]) : 0, d2 = rest > 2 ? static_cast<int>(dst[2]) : 0;
    const __m128i spread = Spread(_mm_cvtsi32_si128(static_cast<int>(four)), false);
    const __m128i out = BlendFour(_mm_setr_epi32(static_cast<int>(dst[0]), d1, d2, 0), spread, c);
    dst[0] = static_cast<Pixel>(_mm_cvtsi128_si32(out));
    if (rest > 1) dst[1] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    if (rest > 2) dst[2] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
}

// The colour's blue, green and red in the 16-bit lanes of two pixels, their
// alpha lanes 0.
__m128i ColourLanes(Pixel colour) {
    const auto blue = static_cast<short>(colour & 0xFF), green = static_cast<short>(colour >> 8 & 0xFF);
    const auto red = static_cast<short>(colour >> 16 & 0xFF);
    return _mm_setr_epi16(blue, green, red, 0, blue, green, red, 0);
}

// The eight coverage bytes at `coverage`: 0 when none is covered, all ones
// when all are fully covered.
inline __attribute__((always_inline)) std::uint64_t Eight(const std::uint8_t* coverage) {
    std::uint64_t eight;
    std::memcpy(&eight, coverage, sizeof eight);
    return eight;
}

// The pixels of a row from i on, four at a time, then the last one to three.
inline __attribute__((always_inline)) void BlendRest(Pixel* dst, const std::uint8_t* coverage, int i, int n, __m128i c4,
                                                     Pixel colour) {
    for (; i + 4 <= n; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, coverage + i, sizeof four);
        if (four == 0) continue;
        if (four == ~std::uint32_t(0)) {
            for (int k = 0; k < 4; ++k) dst[i + k] = colour;
            continue;
        }
        BlendFour(dst + i, Spread(_mm_cvtsi32_si128(static_cast<int>(four)), false), c4);
    }
    if (i < n) BlendLast(dst + i, coverage + i, n - i, c4);
}

// One row of n pixels, eight at a time in two four-pixel steps.
void BlendRowNarrow(Pixel* dst, const std::uint8_t* coverage, int n, Pixel colour) {
    const __m128i c4 = ColourLanes(colour);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t eight = Eight(coverage + i);
        if (eight == 0) continue;
        if (eight == ~std::uint64_t(0)) {
            for (int k = 0; k < 8; ++k) dst[i + k] = colour;
            continue;
        }
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i));
        BlendFour(dst + i, Spread(bytes, false), c4);
        BlendFour(dst + i + 4, Spread(bytes, true), c4);
    }
    BlendRest(dst, coverage, i, n, c4, colour);
}

// Eight pixels by the rule of BlendFour in one 256-bit step, their
// coverage the low eight bytes of `bytes`.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendEight(__m256i pixels, __m128i bytes, __m256i c8) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(128);
    const __m256i spread = _mm256_set_m128i(Spread(bytes, true), Spread(bytes, false));
    __m256i result[2];
    for (int part = 0; part < 2; ++part) {
        // Pixels 0, 1 and 4, 5 in the low lanes of each half, 2, 3 and 6, 7
        // in the high ones; the pack puts them back in order.
        const __m256i a = part == 0 ? _mm256_unpacklo_epi8(spread, zero) : _mm256_unpackhi_epi8(spread, zero);
        const __m256i d = part == 0 ? _mm256_unpacklo_epi8(pixels, zero) : _mm256_unpackhi_epi8(pixels, zero);
        const __m256i v = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c8, a),
                                                            _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))),
                                           half);
        result[part] = _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
    }
    return _mm256_packus_epi16(result[0], result[1]);
}

// One row of n pixels eight at a time in one 256-bit step, on machines that
// have them; the last one to seven in one masked step.
__attribute__((target("avx2"))) void BlendRowWide(Pixel* dst, const std::uint8_t* coverage, int n, Pixel colour) {
    const __m256i c8 = _mm256_broadcastsi128_si256(ColourLanes(colour));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t eight = Eight(coverage + i);
        if (eight == 0) continue;
        auto* at = reinterpret_cast<__m256i*>(dst + i);
        if (eight == ~std::uint64_t(0)) {
            _mm256_storeu_si256(at, _mm256_set1_epi32(static_cast<int>(colour)));
            continue;
        }
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i));
        _mm256_storeu_si256(at, BlendEight(_mm256_loadu_si256(at), bytes, c8));
    }
    const int rest = n - i;
    if (rest == 0) return;
    std::uint64_t last = 0; // the missing ones uncovered
    for (int k = 0; k < rest; ++k) last |= std::uint64_t(coverage[i + k]) << (8 * k);
    if (last == 0) return;
    const __m256i present = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* at = reinterpret_cast<int*>(dst + i);
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(last));
    _mm256_maskstore_epi32(at, present, BlendEight(_mm256_maskload_epi32(at, present), bytes, c8));
}

using RowBlend = void (*)(Pixel*, const std::uint8_t*, int, Pixel);

RowBlend RowBlendFor(BlendSteps steps) {
    static const bool wide = __builtin_cpu_supports("avx2");
    return steps == BlendSteps::Widest && wide ? BlendRowWide : BlendRowNarrow;
}
#endif

} // namespace

void SolidRow(Pixel* dst, int n, SolidOp op) {
    if (op.andMask == 0) {
        Fill(dst, n, op.xorMask);
        return;
    }
    if (op.andMask == 0xFFFFFFFFu && op.xorMask == 0) return;
    const Quad a = Splat(op.andMask), x = Splat(op.xorMask);
    int i = 0;
    for (; i + kQuad <= n; i += kQuad) StoreQuad(dst + i, (LoadQuad(dst + i) & a) ^ x);
    for (; i < n; ++i) dst[i] = op.Apply(dst[i]);
}

void SolidRect(const Surface& s, const Rect& r, SolidOp op) {
    assert(r.Intersect(s.Bounds()) == r || r.Empty());
    if (r.Empty()) return;
    const int width = static_cast<int>(r.Width());
    // Whole rows stored one after another are one run.
    if (r.left == 0 && width == s.width && s.stride == s.width) {
        const std::int64_t count = r.Height() * width;
        if (count <= std::numeric_limits<int>::max()) {
            SolidRow(s.Row(r.top), static_cast<int>(count), op);
            return;
        }
    }
    for (int y = r.top; y < r.bottom; ++y) SolidRow(s.Row(y) + r.left, width, op);
}

RopMasks RopMasks::For(unsigned rop3, Pixel pattern) {
    // For each pattern bit the operation is a function of (source,
    // destination), written as c ^ (s & S) ^ (d & D) ^ (s & d & SD) with the
    // coefficients of its algebraic normal form; mixing the two pattern
    // cases bit by bit gives masks that serve every pixel.
    auto all = [](unsigned bit) -> Pixel { return bit ? 0xFFFFFFFFu : 0u; };
    RopMasks m{};
    for (unsigned p = 0; p < 2; ++p) {
        // Bit (p << 2) | (s << 1) | d of rop3 is the result for those inputs.
        const unsigned f00 = (rop3 >> (p << 2 | 0)) & 1, f01 = (rop3 >> (p << 2 | 1)) & 1;
        const unsigned f10 = (rop3 >> (p << 2 | 2)) & 1, f11 = (rop3 >> (p << 2 | 3)) & 1;
        const Pixel where = p ? pattern : ~pattern;
        m.constant |= where & all(f00);
        m.destination |= where & all(f00 ^ f01);
        m.source |= where & all(f00 ^ f10);
        m.both |= where & all(f00 ^ f01 ^ f10 ^ f11);
    }
    return m;
}

void RopRow(Pixel* dst, const Pixel* src, int n, const RopMasks& m) {
    if (m.IsSourceCopy()) {
        std::memmove(dst, src, sizeof(Pixel) * static_cast<std::size_t>(n));
        return;
    }
    const Quad c = Splat(m.constant), s = Splat(m.source), d = Splat(m.destination), sd = Splat(m.both);
    int i = 0;
    for (; i + kQuad <= n; i += kQuad) {
        const Quad in = LoadQuad(src + i), out = LoadQuad(dst + i);
        StoreQuad(dst + i, c ^ (in & s) ^ (out & d) ^ (in & out & sd));
    }
    for (; i < n; ++i) dst[i] = m.Apply(src[i], dst[i]);
}

void TransparentRow(Pixel* dst, const Pixel* src, int n, Pixel key) {
    key &= 0xFFFFFF;
    const Quad colour = Splat(0xFFFFFF), keys = Splat(key);
    int i = 0;
    for (; i + kQuad <= n; i += kQuad) {
        const Quad s = LoadQuad(src + i) & colour;
        const Quad copied = reinterpret_cast<Quad>(s != keys);
        StoreQuad(dst + i, (s & copied) | (LoadQuad(dst + i) & ~copied));
    }
    for (; i < n; ++i) {
        Pixel s = src[i] & 0xFFFFFF;
        if (s != key) dst[i] = s;
    }
}

void BlendRect(const Surface& s, const Rect& r, const std::uint8_t* coverage, std::ptrdiff_t pitch, Pixel colour,
               BlendSteps steps) {
    assert(r.Intersect(s.Bounds()) == r || r.Empty());
    if (r.Empty()) return;
    colour &= 0xFFFFFF;
    const int n = static_cast<int>(r.Width());
    if (s.mono) {
        for (int y = r.top; y < r.bottom; ++y, coverage += pitch) {
            Pixel* dst = s.Row(y) + r.left;
            for (int i = 0; i < n; ++i)
                if (coverage[i] >= 128) dst[i] = colour;
        }
        return;
    }
    // The blend gives the colour itself at full coverage; an uncovered pixel
    // keeps all of its word. Eight pixels a step (with SSE2 in two steps of
    // four, with AVX2 in one), then four (a glyph is seldom wider): none
    // covered is skipped, all fully covered is a plain store of the colour,
    // else the blend; the last one to three by BlendLast. Without SSE2:
    // eight, then two at a time, and the last alone.
#if defined(__SSE2__)
    const RowBlend blend = RowBlendFor(steps);
    for (int y = r.top; y < r.bottom; ++y, coverage += pitch) blend(s.Row(y) + r.left, coverage, n, colour);
#else
    (void)steps; // one kind of step here
    const std::uint16_t blue = colour & 0xFF, green = colour >> 8 & 0xFF, red = colour >> 16 & 0xFF;
    const Lanes c = {blue, green, red, 0, blue, green, red, 0};
    const Lanes channels = {255, 255, 255, 0, 255, 255, 255, 0};
    const std::uint64_t spread = Spread(colour);
    for (int y = r.top; y < r.bottom; ++y, coverage += pitch) {
        Pixel* dst = s.Row(y) + r.left;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, coverage + i, sizeof eight);
            if (eight == 0) continue;
            if (eight == ~std::uint64_t(0)) {
                for (int k = 0; k < 8; ++k) dst[i + k] = colour;
                continue;
            }
            BlendPairs(dst + i, coverage + i, 8, c, channels);
        }
        const int pairs = (n - i) & ~1;
        BlendPairs(dst + i, coverage + i, pairs, c, channels);
        i += pairs;
        if (i < n && coverage[i] != 0) dst[i] = Blend(dst[i], spread, coverage[i]);
    }
#endif
}

} // namespace ce::gdi
