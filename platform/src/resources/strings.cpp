// LoadStringW on the string tables that ceres compiles into a module.
#include "kernel/modules.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cstring>

using ce::resources::StringLookup;

// A null buffer answers 0 and leaves the last error alone, as the reference
// platform does. A buffer of one unit receives just the terminator, as Win32
// documents; Wine writes nothing there. A handle that names no module has
// no resource data, as Wine answers.
EXTERN_C int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer) return 0;
    if (cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD error = ERROR_SUCCESS;
    const CeResourceImage* image = ce::kernel::ModuleResources(hInstance, error);
    if (!image) {
        SetLastError(error == ERROR_MOD_NOT_FOUND ? ERROR_RESOURCE_DATA_NOT_FOUND : error);
        return 0;
    }
    ce::resources::StringResource found = ce::resources::FindString(*image, uID);
    if (found.result != StringLookup::Found) {
        SetLastError(found.result == StringLookup::NoStringTable ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                                 : ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const int length = static_cast<int>(found.text.size());
    if (cchBufferMax == 0) {
        // The buffer argument is really a place for a pointer to the text.
        const WCHAR* text = found.text.data();
        std::memcpy(lpBuffer, &text, sizeof text);
        return length;
    }
    const int copied = std::min(length, cchBufferMax - 1);
    std::copy_n(found.text.data(), copied, lpBuffer);
    lpBuffer[copied] = 0;
    return copied;
}
