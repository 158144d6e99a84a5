// SystemParametersInfoW: the device's platform type, and nothing else.
#include <ceplatform/observer.h>

#include "device/device_settings.h"

#include <algorithm>

EXTERN_C BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
    // Comes before the checks, so refused calls are reported as well.
    CeReportCall(CeCallSystemParametersInfo, uiAction);
    if (uiAction != SPI_GETPLATFORMTYPE) {
        SetLastError(ERROR_INVALID_SPI_VALUE);
        return FALSE;
    }
    std::optional<std::u16string> platform = ce::device::PlatformType();
    // A device without a platform type answers with the same error as an unknown action.
    if (!platform) {
        SetLastError(ERROR_INVALID_SPI_VALUE);
        return FALSE;
    }
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // uiParam is compared in bytes, terminator included: "SmartPhone" needs (10 + 1) * 2 = 22. A
    // shorter buffer is left untouched.
    std::size_t bytes = (platform->size() + 1) * sizeof(WCHAR);
    if (uiParam < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    WCHAR* out = static_cast<WCHAR*>(pvParam);
    std::copy(platform->begin(), platform->end(), out);
    out[platform->size()] = 0;
    return TRUE;
}
