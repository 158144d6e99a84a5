// Bitmaps: device-dependent ones (monochrome or 32 bits a pixel) and 32-bit
// DIB sections.
#include "gdi/objects.h"

#include <cstring>
#include <new>

namespace ce::gdi {

namespace {

constexpr int kMaxSide = 16384;
// Applies on top of the side limit: 16384 by 4096 is exactly 2^26 pixels and passes, 16384 by
// 16384 does not.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26; // 256 MiB of pixels

// A DIB section like the one selected into dc, or a device bitmap of the
// DC's format.
HBITMAP CompatibleLike(const Dc& dc, int width, int height) {
    // The selected bitmap counts only for a memory DC; any other DC gets a 32-bit device bitmap.
    const Bitmap* current = dc.memory ? dc.bitmap : nullptr;
    bool mono = current && current->Shape().mono;
    if (current && current->dib) {
        // The new section is 32-bit and top-down whatever the row order of the selected one.
        std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, false, true, true);
        if (!bitmap) return nullptr;
        return AddBitmap(std::move(bitmap));
    }
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, mono);
    return bitmap ? AddBitmap(std::move(bitmap)) : nullptr;
}

// Copies the caller's rows, top row first and WidthBytes apart, into the surface. The caller must
// supply height times that many bytes. In monochrome data the highest bit is the leftmost pixel: x
// = 10 reads byte 1 with mask 0x20, and a set bit is white. Colour pixels go through memcpy
// because the source need not be aligned.
void LoadBits(Bitmap& bitmap, UINT bitsPerPixel, const void* bits) {
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    const Surface& s = bitmap.Pixels();
    const int rowBytes = bitmap.WidthBytes();
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * rowBytes;
        Pixel* out = s.Row(y);
        for (int x = 0; x < s.width; ++x) {
            if (bitsPerPixel == 1)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? kWhite : kBlack;
            else
                std::memcpy(&out[x], row + 4 * x, 4);
        }
    }
}

} // namespace

// Builds a bitmap that has no handle yet; AddBitmap registers it. On failure the result is null
// and the last error is already set, so callers just pass the null on. Negative sizes must be
// refused beforehand, since only the upper limits are checked here and the sides are then cast to
// unsigned.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono, bool dib, bool topDown) {
    if (width > kMaxSide || height > kMaxSide || std::int64_t(width) * height > kMaxPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    try {
        bitmap->storage = PixelStore(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Marks the pixels as not yet written; Clear zeroes them and takes the mark away.
    bitmap->unwritten_ = true;
    Surface& s = bitmap->surface_;
    s.width = width;
    s.height = height;
    s.mono = mono;
    // The stride counts pixels, not bytes. A bottom-up bitmap keeps its last row first in memory,
    // so top points at the final stored row and the stride is negative: at 4 by 3, top is pixel 8
    // and the next rows start at 4 and 0.
    s.stride = topDown ? width : -width;
    s.top = bitmap->storage.data() + (topDown ? 0 : static_cast<std::ptrdiff_t>(height - 1) * width);
    bitmap->dib = dib;
    if (dib) {
        BITMAPINFOHEADER& h = bitmap->header;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = height; // reported without its sign, as the recorded platform does
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        // Rows of 32-bit pixels need no padding, and the pixel limit keeps the product within a
        // DWORD.
        h.biSizeImage = static_cast<DWORD>(width) * 4 * static_cast<DWORD>(height);
    }
    return bitmap;
}

HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) { return HBITMAP(AddObject(std::move(bitmap))); }

void Bitmap::Clear() const {
    static_assert(kBlack == 0, "black pixels are zero bytes");
    // The size test keeps memset away from the pointer of an empty store.
    if (storage.size() != 0) std::memset(storage.data(), 0, storage.size() * sizeof(Pixel));
    unwritten_ = false;
}

} // namespace ce::gdi

using namespace ce::gdi;

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    auto lock = Guard();
    if (width < 0 || height < 0 || planes != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty bitmap is the shared default one, not a new object. The test precedes the one for
    // the depth, so a zero side succeeds with any bitsPerPixel.
    if (width == 0 || height == 0) return HBITMAP(DefaultBitmap()->handle);
    if (bitsPerPixel != 1 && bitsPerPixel != 32) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, bitsPerPixel == 1);
    if (!bitmap) return nullptr;
    if (bits) LoadBits(*bitmap, bitsPerPixel, bits);
    return AddBitmap(std::move(bitmap));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    auto lock = Guard();
    const Dc* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) return HBITMAP(DefaultBitmap()->handle);
    return CompatibleLike(*dc, width, height);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
    auto lock = Guard();
    // Cleared first, so that every failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    // The lowest LONG is refused as a height because it could not be negated for a top-down
    // section.
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0 || info->bmiHeader.biHeight == std::numeric_limits<LONG>::min() ||
        info->bmiHeader.biPlanes != 1 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    bool standardMasks = false;
    if (h.biCompression == BI_BITFIELDS) {
        // The three masks are read straight after the header, at biSize bytes from its start. Only
        // the red, green, blue order named here is accepted, as it is the same layout as plain
        // BI_RGB.
        const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const std::uint8_t*>(info) + h.biSize);
        standardMasks = masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    }
    if (h.biBitCount != 32 || (h.biCompression != BI_RGB && !standardMasks) || section) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // A negative height asks for the top row first in memory.
    bool topDown = h.biHeight < 0;
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(h.biWidth, topDown ? -h.biHeight : h.biHeight, false, true, topDown);
    if (!bitmap) return nullptr;
    // The caller writes and reads the pixels through the pointer.
    bitmap->Pixels();
    // Fetched before the bitmap is moved away, which leaves the local pointer null. It is the
    // start of the storage, so for a bottom-up section it addresses the bottom row.
    void* pixels = bitmap->storage.data();
    HBITMAP handle = AddBitmap(std::move(bitmap));
    if (handle && bits) *bits = pixels;
    return handle;
}
