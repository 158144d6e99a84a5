// LoadBitmapW on the bitmaps that ceres compiles into a module.
#include "gdi/dib.h"
#include "kernel/modules.h"

using namespace ce::gdi;

// Bitmaps are found by number only: the resource compiler gives them no
// names. The bitmap is in the device's format, whatever the resource's.
HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    DWORD error = ERROR_SUCCESS;
    const CeResourceImage* image = ce::kernel::ModuleResources(instance, error);
    if (!image) {
        SetLastError(error);
        return nullptr;
    }
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name));
    if (image->bitmapCount == 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < image->bitmapCount; ++i) {
        const CeBitmapResource& resource = image->bitmaps[i];
        if (resource.id != id) continue;
        auto lock = Guard();
        std::unique_ptr<Bitmap> bitmap = DecodeDib(resource.dib, resource.size);
        return bitmap ? AddBitmap(std::move(bitmap)) : nullptr;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
