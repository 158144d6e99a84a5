// PNG files of bitmaps and of the screen, for tests and the host programs.
#include "gdi/objects.h"

#include "core/errors.h"

#include <ceplatform/gdi.h>

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <memory>

using namespace ce::gdi;

namespace {

// Limit for each side of a picture being read; 16384 itself is accepted.
constexpr png_uint_32 kMaxSide = 16384;

// Converts the whole surface to packed RGB before opening the file, so the file exists only once
// the data is ready. On failure the last error is set and no partial file is left behind.
bool WritePng(const Surface& s, const char* path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<png_byte> rgb(static_cast<std::size_t>(s.width) * 3 * static_cast<std::size_t>(s.height));
    for (int y = 0; y < s.height; ++y) {
        const Pixel* row = s.Row(y);
        // The rows are packed without padding, which matches the row stride of 0 given to libpng
        // below. The top byte of each pixel is dropped.
        png_byte* out = rgb.data() + static_cast<std::ptrdiff_t>(y) * s.width * 3;
        for (int x = 0; x < s.width; ++x) {
            out[3 * x] = static_cast<png_byte>(row[x] >> 16);
            out[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
            out[3 * x + 2] = static_cast<png_byte>(row[x]);
        }
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        SetLastError(ce::ErrorFromErrno(errno));
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s.width);
    image.height = static_cast<png_uint_32>(s.height);
    image.format = PNG_FORMAT_RGB;
    // A quick deflate level without row filters: the pictures are flat
    // colours and text, a little larger so, and several times faster to write.
    image.flags = PNG_IMAGE_FLAG_FAST;
    bool ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    // Buffered data may reach the disk only on closing, so a full disk can show up here after
    // libpng reported success. An error on closing takes precedence over the general
    // ERROR_WRITE_FAULT.
    int errorOnClose = std::fclose(file) == 0 ? 0 : errno;
    if (!ok || errorOnClose) {
        SetLastError(errorOnClose ? ce::ErrorFromErrno(errorOnClose) : ERROR_WRITE_FAULT);
        png_image_free(&image);
        std::remove(path);
        return false;
    }
    return true;
}

} // namespace

// Pixels() also carries out a pending clear, so a bitmap never drawn on is written as black. The
// lock is held until the file is finished, keeping the picture consistent.
BOOL WINAPI CeWriteBitmapPng(HBITMAP bitmap, const char* path) {
    auto lock = Guard();
    const Bitmap* b = Find<Bitmap>(bitmap.value, Kind::Bitmap);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return WritePng(b->Pixels(), path);
}

BOOL WINAPI CeWriteScreenPng(const char* path) {
    auto lock = Guard();
    return WritePng(ScreenSurface(), path);
}

// Answers a new top-down 32-bit DIB section in the handle table, or null with the last error set.
// Reading and decoding happen before the lock is taken, so other drawing is not held up by the
// file.
HBITMAP WINAPI CeReadPng(const char* path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        SetLastError(ce::ErrorFromErrno(errno));
        return nullptr;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    // Only the header has been read so far, so an oversized picture is refused before its pixels
    // are allocated or decoded.
    if (image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // In memory each pixel is B, G, R, A: the DWORD 0xAARRGGBB. Transparent
    // parts are composed over black.
    image.format = PNG_FORMAT_BGRA;
    std::vector<Pixel> pixels(static_cast<std::size_t>(image.width) * image.height);
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto lock = Guard();
    std::unique_ptr<Bitmap> bitmap =
        MakeBitmap(static_cast<int>(image.width), static_cast<int>(image.height), false, true, true);
    if (!bitmap) return nullptr;
    // The loop writes to storage directly, which does not mark the bitmap as written. Without this
    // call the first later use of Pixels() would clear the picture to black.
    bitmap->Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        Pixel p = pixels[i];
        unsigned a = p >> 24;
        Pixel out = 0;
        // Scales each colour channel by alpha, rounded to nearest: 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100. Alpha 255 leaves a channel unchanged and 0 makes it black; the top
        // byte of the result stays 0.
        for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift) & 0xFF) * a + 127) / 255 << shift;
        bitmap->storage[i] = out;
    }
    return AddBitmap(std::move(bitmap));
}
