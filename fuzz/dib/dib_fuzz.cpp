// LoadBitmapW on a bitmap resource of any bytes: this program is the module
// whose resources hold it. A bitmap it answers is drawn into a memory DC.
#include <windows.h>

#include <ceplatform/gdi.h>
#include <ceplatform/resource_image.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kId = 101;
CeBitmapResource resource = {kId, nullptr, 0};

} // namespace

extern "C" __attribute__((visibility("default")))
const CeResourceImage CeModuleResources = {kCeResourceMagic, 0, nullptr, 1, &resource};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HDC dc = CreateCompatibleDC(nullptr);
    // A copy of exactly the input's size, so that a read past the end is caught.
    std::vector<std::uint8_t> dib(data, data + size);
    resource.dib = dib.data();
    resource.size = static_cast<std::uint32_t>(size);

    const DWORD objects = CeGdiObjectCount();
    if (HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kId))) {
        BITMAP info = {};
        if (GetObjectW(bitmap, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0)
            std::abort();
        HBITMAP target = CreateCompatibleBitmap(dc, 8, 8);
        HGDIOBJ old = SelectObject(dc, target);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        BitBlt(dc, 0, 0, 8, 8, source, info.bmWidth > 8 ? info.bmWidth - 8 : 0, 0, SRCCOPY);
        SelectObject(source, oldSource);
        DeleteDC(source);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteObject(bitmap);
    }
    if (CeGdiObjectCount() != objects) std::abort();
    return 0;
}
