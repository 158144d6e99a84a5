// CeReadPng on a file of any bytes; a bitmap it answers is drawn and freed.
#include <windows.h>

#include <ceplatform/gdi.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file in memory, rewritten for each input.
    static const int fd = memfd_create("png-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    const DWORD objects = CeGdiObjectCount();
    if (HBITMAP bitmap = CeReadPng(path.c_str())) {
        CePixels pixels;
        if (!CeGetBitmapPixels(bitmap, &pixels) || pixels.width <= 0 || pixels.height <= 0) std::abort();
        volatile DWORD corner = pixels.At(pixels.width - 1, pixels.height - 1);
        (void)corner;
        DeleteObject(bitmap);
    }
    if (CeGdiObjectCount() != objects) std::abort();
    return 0;
}
