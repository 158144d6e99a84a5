/*
 * Turns a packed DIB in memory into a bitmap of 32-bit pixels. DecodeDib checks the header, then
 * moves one offset past the header, masks and colour table to the rows, and makes the bitmap only
 * once all rows are known to fit in the data. Pixels of 16 and 32 bits are split by three Field
 * objects, those of up to 8 bits look up the palette, and 24-bit ones are put together byte by
 * byte.
 */
#include "gdi/dib.h"

#include <bit>
#include <cstring>

namespace ce::gdi {

namespace {

// Copies the bytes because a value in packed data need not be aligned for T. There is no bounds
// check, so callers make sure of the size first.
template <class T>
T Read(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Field {
    DWORD mask = 0;
    int shift = 0, bits = 0;

    // A mask of 0x07E0 gives shift 5 and 6 bits. A zero mask leaves bits at 0, and Of then answers
    // 0 for that channel.
    explicit Field(DWORD m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    unsigned Of(DWORD v) const {
        if (!bits) return 0;
        unsigned x = (v & mask) >> shift;
        // Wide channels keep their top 8 bits; narrow ones are scaled with rounding so that full
        // strength stays 255. For 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
        return bits >= 8 ? x >> (bits - 8) : (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
    }
};

Pixel FromFields(DWORD v, const Field& r, const Field& g, const Field& b) {
    return (r.Of(v) << 16) | (g.Of(v) << 8) | b.Of(v);
}

std::unique_ptr<Bitmap> Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

} // namespace

std::unique_ptr<Bitmap> DecodeDib(const std::uint8_t* data, std::size_t size) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return Fail(ERROR_INVALID_DATA);
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    const int bpp = h.biBitCount;
    // The size limits also keep the arithmetic below in range: the height can be negated and the
    // row size multiplied without overflow.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biWidth > 16384 ||
        h.biHeight == 0 || h.biHeight < -16384 || h.biHeight > 16384 || h.biPlanes != 1 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return Fail(ERROR_INVALID_DATA);
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return Fail(ERROR_NOT_SUPPORTED);

    std::size_t offset = h.biSize;
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.biCompression == BI_BITFIELDS) {
        // A version-4 or later header holds the masks itself.
        std::size_t at = h.biSize >= 52 ? 40 : offset;
        if (at + 12 > size) return Fail(ERROR_INVALID_DATA);
        for (int i = 0; i < 3; ++i) masks[i] = Read<DWORD>(data + at + 4 * i);
        // After a shorter header the masks are extra data, so the colour table or rows start 12
        // bytes later.
        if (h.biSize < 52) offset += 12;
    }
    std::vector<Pixel> palette;
    if (bpp <= 8) {
        // A count of zero means a full table, 16 entries for 4 bits.
        std::size_t entries = h.biClrUsed ? h.biClrUsed : (1u << bpp);
        if (entries > (1u << bpp) || offset + entries * 4 > size) return Fail(ERROR_INVALID_DATA);
        for (std::size_t i = 0; i < entries; ++i) palette.push_back(Read<DWORD>(data + offset + 4 * i) & 0xFFFFFF);
        offset += entries * 4;
    }
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes and take 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
    // Testing offset first keeps the subtraction from wrapping.
    if (offset > size || (size - offset) / stride < static_cast<std::size_t>(height)) return Fail(ERROR_INVALID_DATA);

    std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, false);
    if (!bitmap) return nullptr;
    const Field r(masks[0]), g(masks[1]), b(masks[2]);
    const Surface& pixels = bitmap->Pixels();
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom row first unless the height is negative.
        const std::uint8_t* row =
            data + offset + stride * static_cast<std::size_t>(h.biHeight < 0 ? y : height - 1 - y);
        Pixel* out = pixels.Row(y);
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                unsigned bit = static_cast<unsigned>(x) * bpp;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // The table may be shorter than the index range; indexes past its end become
                // black.
                out[x] = index < palette.size() ? palette[index] : kBlack;
                break;
            }
            case 16: out[x] = FromFields(Read<WORD>(row + 2 * x), r, g, b); break;
            // The bytes are stored blue, green, red.
            case 24: out[x] = Pixel(row[3 * x]) | Pixel(row[3 * x + 1]) << 8 | Pixel(row[3 * x + 2]) << 16; break;
            case 32: out[x] = FromFields(Read<DWORD>(row + 4 * x), r, g, b); break;
            }
        }
    }
    return bitmap;
}

} // namespace ce::gdi
